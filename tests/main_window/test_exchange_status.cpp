/*
 * Checks two things without a window or a network: the one-line status text made from a press's
 * outcome and its duration, and the search for a SOAP fault in a response text. The rows build
 * their outcomes by hand with three small helpers, which leave the fault unset. The first test
 * fills it in by running the real fault search over the row's response, so its rows depend on that
 * search as well as on the formatting. The second test covers the search alone.
 */
#include <main_window/request/exchange_status.h>

#include <QTest>

using namespace Qt::StringLiterals;
using RequestPath::PressOutcome;

// Lets the outcome travel through a QTest column and QFETCH. It has to stand at global scope,
// ahead of the first addColumn that names the type.
Q_DECLARE_METATYPE(PressOutcome)

namespace {

// An exchange that got a status line. The size is simply stated by the row and need not match the
// response text given beside it.
PressOutcome answered(int status, const QByteArray& line, qint64 bytes, bool shown = true)
{
    PressOutcome outcome;
    outcome.exchanged = true;
    outcome.status = status;
    outcome.statusLine = line;
    outcome.bodyBytes = bytes;
    outcome.responseShown = shown;
    return outcome;
}

PressOutcome pressed(SoapVersion version, PressOutcome outcome)
{
    outcome.soapVersion = version;
    return outcome;
}

// Status 0 stands for no status line at all. Any other status gets the fixed 500 line, so a row
// passing, say, 404 would carry a number and a line that disagree. The exchange is marked as made
// even for the row refused before sending, whose "Not sent" must therefore come from the failure
// itself.
PressOutcome failed(Failure failure, int status = 0)
{
    PressOutcome outcome =
        answered(status, status == 0 ? "" : "HTTP/1.1 500 Internal Server Error", 0, false);
    outcome.failure = std::move(failure);
    return outcome;
}

// Used by both tables. The escaped ampersand shows that the text is decoded: the rows expect "zero
// & more".
const QString fault = u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode>"
                      "<faultstring>Division by zero &amp; more</faultstring><detail><x/></detail>"
                      "</soap:Fault></soap:Body></soap:Envelope>"_s;

} // namespace

class ExchangeStatusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outcomeText_data();
    void outcomeText();
    void soapFault_data();
    void soapFault();
};

void ExchangeStatusTest::outcomeText_data()
{
    QTest::addColumn<PressOutcome>("outcome");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("expected");
    // The ending expected wherever the new outcome put no response in the box; rows whose response
    // is shown must not have it.
    const QString earlier = ExchangeStatus::earlierAnswer;
    QTest::newRow("an answer") << answered(200, "HTTP/1.1 200 OK", 1234567) << 35 << QString()
                               << u"200 OK · 1.2 MB · 35 ms"_s;
    QTest::newRow("small, slow") << answered(200, "HTTP/1.1 200 OK", 999) << 2345 << QString()
                                 << u"200 OK · 999 B · 2.3 s"_s;
    // 3456 bytes give 3.5 KB only when divided by 1000; by 1024 they would give 3.4. With no
    // reason phrase the bare number stands, without a trailing space.
    QTest::newRow("kilobytes, no reason phrase")
        << answered(204, "HTTP/1.1 204", 3456) << 5 << QString() << u"204 · 3.5 KB · 5 ms"_s;
    QTest::newRow("a SOAP fault")
        << answered(500, "HTTP/1.1 500 Internal Server Error", 312) << 35 << fault
        << u"500 Internal Server Error · 312 B · 35 ms · soap:Server: Division by zero & more"_s;
    // The fault string is cut without an ellipsis, unlike an overlong reason phrase further down.
    QTest::newRow("a fault string cut at 200")
        << answered(500, "HTTP/1.1 500 Internal Server Error", 312) << 35
        << u"<Fault><faultcode>c</faultcode><faultstring>"_s + QString(300, u'x') +
               u"</faultstring></Fault>"_s
        << u"500 Internal Server Error · 312 B · 35 ms · c: "_s + QString(200, u'x');
    QTest::newRow("a fault string past the 64 Ki units searched: its first 200")
        << answered(500, "HTTP/1.1 500 Internal Server Error", 312) << 35
        << u"<Fault><faultcode>c</faultcode><faultstring>"_s + QString(70000, u'x') +
               u"</faultstring></Fault>"_s
        << u"500 Internal Server Error · 312 B · 35 ms · c: "_s + QString(200, u'x');
    // Without a status there is neither size nor duration in the text, only the failure's message.
    QTest::newRow("no response") << failed({7, u"Couldn't connect to server"_s}) << 3 << QString()
                                 << u"No response · Couldn't connect to server"_s + earlier;
    QTest::newRow("cancelled") << failed({FailureCode::Cancelled, u"Cancelled"_s}) << 3249
                               << QString() << u"Cancelled after 3.2 s"_s + earlier;
    QTest::newRow("refused before sending")
        << failed({FailureCode::ControlCharacter, u"control character"_s, true}) << 1 << QString()
        << u"Not sent"_s + earlier;
    QTest::newRow("ended before the exchange (structure check)")
        << PressOutcome{} << 1 << QString() << u"Not sent"_s + earlier;
    // The failure repeats the status the line already shows, so its message is not added; in the
    // next row the message tells something new and is.
    QTest::newRow("an error status with an empty body")
        << failed({500, u"Internal Server Error (the response was empty)"_s}, 500) << 35
        << QString() << u"500 Internal Server Error · 0 B · 35 ms"_s + earlier;
    QTest::newRow("too large, after the head")
        << failed({FailureCode::ResponseTooLarge, u"The response is larger than 256 MiB"_s}, 500)
        << 35 << QString()
        << u"500 Internal Server Error · 0 B · 35 ms · The response is larger than 256 MiB"_s +
               earlier;
    const char* unsupported = "HTTP/1.1 415 Unsupported Media Type";
    QTest::newRow("415 after a SOAP 1.1 press")
        << pressed(SoapVersion::Soap11, answered(415, unsupported, 120)) << 5 << QString()
        << u"415 Unsupported Media Type · 120 B · 5 ms · the service may want SOAP 1.2"_s;
    QTest::newRow("415 after a SOAP 1.2 press")
        << pressed(SoapVersion::Soap12, answered(415, unsupported, 120)) << 5 << QString()
        << u"415 Unsupported Media Type · 120 B · 5 ms · the service may want SOAP 1.1"_s;
    {
        // Built by hand because it needs a 415 line and a failure together, which the failure
        // helper cannot give. The hint comes before the note about the earlier answer.
        PressOutcome empty = pressed(SoapVersion::Soap11, answered(415, unsupported, 0, false));
        empty.failure = Failure{415, u"Unsupported Media Type (the response was empty)"_s};
        QTest::newRow("415 with an empty body")
            << empty << 5 << QString()
            << u"415 Unsupported Media Type · 0 B · 5 ms · the service may want SOAP 1.2"_s +
                   earlier;
    }
    QTest::newRow("another error status after a SOAP 1.2 press: no hint")
        << pressed(SoapVersion::Soap12, answered(400, "HTTP/1.1 400 Bad Request", 12)) << 5
        << QString() << u"400 Bad Request · 12 B · 5 ms"_s;
    // Reason phrases as a hostile server sends them.
    QTest::newRow("a reason phrase of 100 KB, cut at 200")
        << answered(200, "HTTP/1.1 200 " + QByteArray(100000, 'x'), 5) << 5 << QString()
        << u"200 "_s + QString(196, u'x') + u"… · 5 B · 5 ms"_s;
    // Each of the five control characters becomes one replacement character, so the phrase keeps
    // its length.
    QTest::newRow("control characters in the reason phrase")
        << answered(200, "HTTP/1.1 200 O\x01K\x07\x08\x1b\x7f", 5) << 5 << QString()
        << u"200 O\uFFFDK\uFFFD\uFFFD\uFFFD\uFFFD · 5 B · 5 ms"_s;
    // The two direction marks (U+202E and U+2066) are dropped rather than replaced, and the
    // letters stay in the order they were sent.
    QTest::newRow("a right-to-left override cannot reorder the phrase")
        << answered(200, "HTTP/1.1 200 \xE2\x80\xAEKO rorrE\xE2\x81\xA6x", 5) << 5 << QString()
        << u"200 KO rorrEx · 5 B · 5 ms"_s;
    QTest::newRow("a UTF-8 reason phrase")
        << answered(200, "HTTP/1.1 200 Gr\xC3\xBC\xC3\x9F dich", 5) << 5 << QString()
        << u"200 Grüß dich · 5 B · 5 ms"_s;
    // The bytes FC and DF are not valid UTF-8 here, so they have to be read as Latin-1 to give the
    // same text as the row above.
    QTest::newRow("a Latin-1 reason phrase, not UTF-8")
        << answered(200, "HTTP/1.1 200 Gr\xFC\xDF dich", 5) << 5 << QString()
        << u"200 Grüß dich · 5 B · 5 ms"_s;
    // "200 " and 195 letters make 199 characters and the emoji is the 200th, so it stays whole and
    // "yz" gives way to the ellipsis. Counting UTF-16 units instead would cut the emoji in half.
    QTest::newRow("a pair of surrogates counts as one character")
        << answered(200, "HTTP/1.1 200 " + QByteArray(195, 'x') + "\xF0\x9F\x98\x80yz", 5) << 5
        << QString() << u"200 "_s + QString(195, u'x') + u"\U0001F600… · 5 B · 5 ms"_s;
}

void ExchangeStatusTest::outcomeText()
{
    QFETCH(PressOutcome, outcome);
    QFETCH(int, ms);
    QFETCH(QString, response);
    QFETCH(QString, expected);
    if (outcome.responseShown) {
        // The leading :: is needed: inside this class the plain name finds the test slot, not the
        // function under test.
        outcome.fault = ::soapFault(response);
    }
    QCOMPARE(ExchangeStatus::outcomeText(outcome, std::chrono::milliseconds(ms)), expected);
}

void ExchangeStatusTest::soapFault_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<bool>("isFault");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("string");
    QTest::newRow("fault") << fault << true << u"soap:Server"_s << u"Division by zero & more"_s;
    QTest::newRow("answer") << u"<soap:Envelope><soap:Body><R>1</R></soap:Body></soap:Envelope>"_s
                            << false << QString() << QString();
    QTest::newRow("not XML") << u"<html>500 <b>oops"_s << false << QString() << QString();
    // The 70000 spaces push the fault beyond the 65536 units searched, so it goes unreported
    // although the document is well formed.
    QTest::newRow("a fault past the first 64 Ki units")
        << u"<a>"_s + QString(70000, u' ') + fault + u"</a>"_s << false << QString() << QString();
    // Here the fault starts within the searched part and only its end lies outside, so it still
    // counts. The 200 characters show that the search itself shortens the string, before any
    // status text is made.
    QTest::newRow("a fault string past the first 64 Ki units: its start")
        << u"<Fault><faultcode>c</faultcode><faultstring>"_s + QString(70000, u'x') +
               u"</faultstring></Fault>"_s
        << true << u"c"_s << QString(200, u'x');
    QTest::newRow("a SOAP 1.2 reason past the first 64 Ki units: its start")
        << u"<Fault><Code><Value>s:Receiver</Value></Code><Reason><Text>"_s + QString(70000, u'y') +
               u"</Text></Reason></Fault>"_s
        << true << u"s:Receiver"_s << QString(200, u'y');
    QTest::newRow("a large answer without the word")
        << u"<soap:Envelope><soap:Body><R>"_s + QString(70000, u'x') +
               u"</R></soap:Body></soap:Envelope>"_s
        << false << QString() << QString();
    // The fault exists only once the entity is expanded, so the elements must be taken from the
    // parsed document.
    QTest::newRow("a fault from an entity of the document's own")
        << u"<!DOCTYPE e [<!ENTITY f \"<Fault><faultcode>c</faultcode>"
           "<faultstring>s</faultstring></Fault>\">]><e>&f;</e>"_s
        << true << u"c"_s << u"s"_s;
    // "&#97;" is the letter a, so the word "Fault" appears nowhere in the raw text; a plain search
    // for it before parsing would miss this fault.
    QTest::newRow("a fault spelled by character references in an entity")
        << u"<!DOCTYPE e [<!ENTITY f \"<F&#97;ult><faultcode>c</faultcode>"
           "<faultstring>s</faultstring></F&#97;ult>\">]><e>&f;</e>"_s
        << true << u"c"_s << u"s"_s;
    const QString envelope12 =
        u"<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><env:Body><env:Fault>%1</env:Fault>"
        "</env:Body></env:Envelope>"_s;
    // Only the outermost subcode is joined to the code, with a slash; the deeper one, the second
    // reason and the Value inside Detail are all ignored.
    QTest::newRow("SOAP 1.2: code, subcode and the first reason")
        << envelope12.arg(
               u"<env:Code><env:Value>env:Sender</env:Value><env:Subcode>"
               "<env:Value>a:ActionNotSupported</env:Value><env:Subcode><env:Value>x:Deeper"
               "</env:Value></env:Subcode></env:Subcode></env:Code><env:Reason>"
               "<env:Text xml:lang=\"en\">No such action &amp; more</env:Text>"
               "<env:Text xml:lang=\"de\">Keine</env:Text></env:Reason>"
               "<env:Detail><env:Value>not this</env:Value></env:Detail>"_s)
        << true << u"env:Sender/a:ActionNotSupported"_s << u"No such action & more"_s;
    QTest::newRow("SOAP 1.2: no subcode, the prefix as written")
        << envelope12.arg(u"<env:Code><env:Value>env:Receiver</env:Value></env:Code>"
                          "<env:Reason><env:Text>Division by zero</env:Text></env:Reason>"_s)
        << true << u"env:Receiver"_s << u"Division by zero"_s;
}

void ExchangeStatusTest::soapFault()
{
    QFETCH(QString, response);
    QFETCH(bool, isFault);
    QFETCH(QString, code);
    QFETCH(QString, string);
    const std::optional<SoapFault> found = ::soapFault(response);
    QCOMPARE(found.has_value(), isFault);
    // A failed comparison above has already left the function, so this is entered just for the
    // rows that expect a fault; the others leave code and string empty and unchecked.
    if (found) {
        QCOMPARE(found->code, code);
        QCOMPARE(found->string, string);
    }
}

// Only strings are handled, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(ExchangeStatusTest)
#include "test_exchange_status.moc"

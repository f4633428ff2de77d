#include "support/closed_port.h"
#include "support/loopback_server.h"
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/soap_fixtures.h"
#include "support/strict_soap12.h"

#include <main_window/request/exchange_status.h>
#include <main_window/request/request_path.h>
#include <soap/body_sink.h>
#include <soap/exchange.h>
#include <soap/failure.h>
#include <soap/xml_request_devi.h>

#include <QSignalSpy>
#include <QTest>

#include <zlib.h>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

using SoapFixtures::answer;
using SoapFixtures::request;

QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

class ExchangeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void press_sendsOneSoapRequest_data();
    void press_sendsOneSoapRequest();
    void press_soap12_sendsItsContentType_data();
    void press_soap12_sendsItsContentType();
    void press_strictSoap12Service_data();
    void press_strictSoap12Service();
    void press_writesResponseThenResult();
    void press_twice_sendsTheFilledRequestAgain();
    void post_requestWithLeadingLineBreak_isSent();
    void post_externalEntity_isSentUnread();
    void post_responses_data();
    void post_responses();
    void post_refusedBeforeSending_data();
    void post_refusedBeforeSending();
    void post_unreachable_keepsEarlierResponse();
    void post_redirect_postsAgain_data();
    void post_redirect_postsAgain();
    void post_bounds_data();
    void post_bounds();
    void exchange_getSignalsHeadChunksProgressAndEnd();
    void exchange_notKeepingTheBody_signalsEveryPiece();
    void exchange_notKeepingALargeBody_holdsAFewMegabytesAtATime();
    void exchange_sink_getsEachResponseFromItsHead();
    void exchange_endsOnce_data();
    void exchange_endsOnce();

private:
    QString post(PlainFields& fields, const QString& path, const QString& fieldNames = {},
                 const QString& action = u"urn:test/GetValue"_s, const QString& xml = request,
                 const HttpBounds& bounds = {});

    std::unique_ptr<LoopbackServer> m_server;
};

void ExchangeTest::init()
{
    m_server = std::make_unique<LoopbackServer>();
}

QString ExchangeTest::post(PlainFields& fields, const QString& path, const QString& fieldNames,
                           const QString& action, const QString& xml, const HttpBounds& bounds)
{
    XMLRequestDevi devi([&fields](const QString& response) { fields.setTxtWsResponse(response); },
                        bounds);
    return postAndWait(devi, fieldNames, path.startsWith(u'/') ? m_server->url(path) : path, action,
                       xml);
}

void ExchangeTest::press_sendsOneSoapRequest_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("plain action") << u"urn:test/GetValue"_s;
    QTest::newRow("action with quotes is sent with them") << u"\"urn:test/GetValue\""_s;
    QTest::newRow("action with blanks") << u"  urn:test/Get Value "_s;
    QTest::newRow("non-ASCII action") << u"urn:prüfung"_s;
}

void ExchangeTest::press_sendsOneSoapRequest()
{
    QFETCH(QString, action);
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    fields.url = m_server->url(u"/svc?op=1"_s);
    fields.soapAction = action;
    fields.xmlSoap = request;
    fields.criterios = u"42,Zoë"_s;
    fields.campos = u"GetValueResult,missing"_s;

    pressAndWait(fields);

    QCOMPARE(m_server->requests().size(), 1);
    const LoopbackServer::Request sent = m_server->requests().first();
    QCOMPARE(sent.method, "POST");
    QCOMPARE(sent.target, "/svc?op=1");
    QCOMPARE(sent.headerCount("Content-Type"), 1);
    QCOMPARE(sent.header("Content-Type"), "text/xml; charset=utf-8");
    QCOMPARE(sent.headerCount("SOAPAction"), 1);
    QCOMPARE(QString::fromUtf8(sent.header("SOAPAction")), action.trimmed());
    QCOMPARE(sent.headerCount("Expect"), 0);
    QCOMPARE(sent.headerCount("Transfer-Encoding"), 0);
    QCOMPARE(sent.headerCount("User-Agent"), 0);
    QVERIFY(fields.messages.isEmpty());
    QCOMPARE(fields.result, u"7,N/A"_s);
}

void ExchangeTest::press_soap12_sendsItsContentType_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray soap12 = "application/soap+xml; charset=utf-8";
    QTest::newRow("quoted action")
        << u"\"urn:test/GetValue\""_s << soap12 + "; action=\"urn:test/GetValue\"";
    QTest::newRow("unquoted action")
        << u"urn:test/GetValue"_s << soap12 + "; action=\"urn:test/GetValue\"";
    QTest::newRow("empty quotes: no action parameter") << u"\"\""_s << soap12;
    QTest::newRow("one pair of quotes taken off, the rest escaped")
        << u"\"\"urn:a\\b\"\""_s << soap12 + "; action=\"\\\"urn:a\\\\b\\\"\"";
    QTest::newRow("a lone quote is escaped") << u"\"urn:x"_s << soap12 + "; action=\"\\\"urn:x\"";
    QTest::newRow("non-ASCII action") << u"\"urn:prüfung\""_s
                                      << soap12 + "; action=\"urn:pr\xc3\xbc"
                                                  "fung\"";
}

void ExchangeTest::press_soap12_sendsItsContentType()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, contentType);
    m_server->handle("/svc", StrictSoap12::handler(SoapFixtures::answer12));
    PlainFields fields;
    fields.url = m_server->url(u"/svc"_s);
    fields.soapAction = action;
    fields.xmlSoap = SoapFixtures::request12;
    fields.criterios = u"42,Zoë"_s;
    fields.campos = u"GetValueResult,missing"_s;

    pressAndWait(fields);

    QCOMPARE(m_server->requests().size(), 1);
    const LoopbackServer::Request sent = m_server->requests().first();
    QCOMPARE(sent.method, "POST");
    QCOMPARE(sent.headerCount("Content-Type"), 1);
    QCOMPARE(sent.header("Content-Type"), contentType);
    QCOMPARE(sent.headerCount("SOAPAction"), 0);
    QVERIFY(sent.body.contains(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"));
    QVERIFY(sent.body.contains("<id>42</id><name>Zoë</name>"));
    QCOMPARE(fields.result, u"7,N/A"_s);
}

void ExchangeTest::press_strictSoap12Service_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("status");
    QTest::newRow("a SOAP 1.1 envelope is refused, and the status says why")
        << request << u"\"urn:test/GetValue\""_s << QString()
        << u"415 * · the service may want SOAP 1.2"_s;
    QString addressed = SoapFixtures::request12;
    addressed.replace(
        u"<soap:Body>"_s,
        u"<soap:Header><wsa:Action xmlns:wsa=\"http://www.w3.org/2005/08/addressing\" "
        "soap:mustUnderstand=\"1\">urn:test/GetValue</wsa:Action></soap:Header>"
        "<soap:Body>"_s);
    QTest::newRow("a SOAP 1.2 envelope whose wsa:Action is the action")
        << addressed << u"\"urn:test/GetValue\""_s << u"7"_s << u"200 *"_s;
    QTest::newRow("a SOAP 1.2 envelope whose wsa:Action is another: the fault in the status")
        << addressed << u"\"urn:test/Other\""_s << QString()
        << u"500 * · s:Sender/a:ActionMismatch: The SOAP action "
           "specified on the message, 'urn:test/GetValue', does not match the HTTP SOAP Action, "
           "'urn:test/Other'."_s;
}

void ExchangeTest::press_strictSoap12Service()
{
    QFETCH(QString, xml);
    QFETCH(QString, action);
    QFETCH(QString, result);
    QFETCH(QString, status);
    m_server->handle("/svc", StrictSoap12::handler(SoapFixtures::answer12));
    PlainFields fields;
    fields.url = m_server->url(u"/svc"_s);
    fields.soapAction = action;
    fields.xmlSoap = xml;
    fields.criterios = u"42,Zoë"_s;
    fields.campos = u"GetValueResult"_s;

    RequestPath::Press press(fields, fields.messageBox());
    QSignalSpy ended(&press, &RequestPath::Press::finished);
    QVERIFY(press.start());
    QVERIFY(ended.wait(pressWaitMs));
    const auto outcome = ended.first().first().value<RequestPath::PressOutcome>();
    if (!result.isEmpty()) {
        QCOMPARE(fields.result, result);
    }
    const QString text = ExchangeStatus::outcomeText(outcome, outcome.elapsed);
    // The reason phrase, the size and the time vary: "*" stands for them.
    QString pattern = QRegularExpression::escape(status);
    pattern.replace(u"\\*"_s, u".*"_s);
    QVERIFY2(QRegularExpression(u"^"_s + pattern + u"$"_s).match(text).hasMatch(),
             qPrintable(text));
}

void ExchangeTest::press_writesResponseThenResult()
{
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    fields.url = m_server->url(u"/svc"_s);
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.xmlSoap = request;
    fields.criterios = u"42,Zoë"_s;
    fields.campos = u"GetValueResult,missing"_s;

    pressAndWait(fields);

    QCOMPARE(m_server->requests().size(), 1);
    const QByteArray body = m_server->requests().first().body;
    QVERIFY(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(body.contains("<id>42</id><name>Zo\xc3\xab</name>"));
    QCOMPARE(fields.xmlSoap, QString(request)
                                 .replace(u"<id>string"_s, u"<id>42"_s)
                                 .replace(u"<name>string"_s, u"<name>Zoë"_s));
    QCOMPARE(fields.wsResponse, QString::fromUtf8(answer));
    QCOMPARE(fields.result, u"7,N/A"_s);
    // The XML Request box is set once, numbered and filled, so one undo brings the template back.
    QCOMPARE(fields.writes, (QStringList{u"txtXmlSoap"_s, u"txtWsResponse"_s, u"txtResult"_s}));
}

void ExchangeTest::press_twice_sendsTheFilledRequestAgain()
{
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    fields.url = m_server->url(u"/svc"_s);
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.xmlSoap = request;
    fields.criterios = u"1,2"_s;
    pressAndWait(fields);
    fields.criterios = u"3,4"_s;
    pressAndWait(fields);
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests()[0].body, m_server->requests()[1].body);
    QCOMPARE(fields.result, u"7"_s);
}

void ExchangeTest::post_requestWithLeadingLineBreak_isSent()
{
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    QCOMPARE(post(fields, u"/svc"_s, {}, u"a"_s, u"\r\n  "_s + request), u"7"_s);
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(m_server->requests().first().body.startsWith("<?xml"));
}

void ExchangeTest::post_externalEntity_isSentUnread()
{
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    const QString xml = u"<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [<!ENTITY e SYSTEM "
                        "\"file:///etc/passwd\">]><soap:Envelope><soap:Body><v>&e;</v>"
                        "</soap:Body></soap:Envelope>"_s;
    QCOMPARE(post(fields, u"/svc"_s, u"GetValueResult"_s, u"a"_s, xml), u"7"_s);
    QCOMPARE(m_server->requests().size(), 1);
    const QByteArray body = m_server->requests().first().body;
    QVERIFY2(body.contains("<v>&e;</v>"), body.constData());
    QVERIFY(!body.contains("root:"));
}

void ExchangeTest::post_responses_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("fieldNames");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("result");

    const QByteArray fault = "<soap:Envelope><soap:Body><soap:Fault><faultcode>soap:Server"
                             "</faultcode><faultstring>boom</faultstring></soap:Fault>"
                             "</soap:Body></soap:Envelope>";
    QTest::newRow("HTTP 500 with a fault is processed")
        << LoopbackServer::response(500, fault) << u"faultstring"_s << QString::fromUtf8(fault)
        << u"boom"_s;
    QTest::newRow("empty fields take the fallback cut")
        << LoopbackServer::response(200, answer) << QString() << QString::fromUtf8(answer)
        << u"7"_s;
    QTest::newRow("empty element as only field takes the fallback cut")
        << LoopbackServer::response(200, "<a></a><XResult>5</XResult>") << u"a"_s
        << u"<a></a><XResult>5</XResult>"_s << u"5"_s;
    QTest::newRow("no Result> and empty fields give the empty text")
        << LoopbackServer::response(200, "<a>1</a>") << QString() << u"<a>1</a>"_s << QString();

    const QByteArray longBody = QByteArray(40000, ' ') + "<v>9</v><w>8</w>";
    QTest::newRow("first end tag past 32767") << LoopbackServer::response(200, longBody) << u"v,w"_s
                                              << QString::fromUtf8(longBody) << u"9,8"_s;
    QTest::newRow("charset from the header")
        << LoopbackServer::response(200, "<v>caf\xe9</v>", "text/xml; charset=windows-1252")
        << u"v"_s << u"<v>café</v>"_s << u"café"_s;
    QTest::newRow("encoding from the declaration")
        << LoopbackServer::response(200, "<?xml version='1.0' encoding='ISO-8859-1'?><v>\xe9</v>",
                                    "text/xml")
        << u"v"_s << u"<?xml version='1.0' encoding='ISO-8859-1'?><v>é</v>"_s << u"é"_s;
    QTest::newRow("malformed UTF-8 becomes U+FFFD")
        << LoopbackServer::response(200, "<v>a\xff"
                                         "b</v>")
        << u"v"_s << u"<v>a\ufffdb</v>"_s << u"a\ufffdb"_s;
    // Longer than what libcurl reads at once: decoded and searched in pieces whose edges cut
    // characters and tags.
    const QByteArray longUtf8 =
        "<r>" + QByteArray("<i>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</i>").repeated(9000) +
        "<v>\xe2\x82\xac</v></r>";
    QTest::newRow("long UTF-8 body read in pieces")
        << LoopbackServer::response(200, longUtf8) << u"v,i,w"_s << QString::fromUtf8(longUtf8)
        << u"€,é€😀,N/A"_s;
    const QByteArray longLatin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><r>" +
                                  QByteArray("<i>\xe9</i>").repeated(9000) + "<v>\xff</v></r>";
    QTest::newRow("long body in the declaration's charset")
        << LoopbackServer::response(200, longLatin1, "text/xml") << u"v"_s
        << QString::fromLatin1(longLatin1) << u"\u00ff"_s;
    QTest::newRow("gzip is decoded")
        << LoopbackServer::response(200, gzip(answer), "text/xml", "Content-Encoding: gzip\r\n")
        << u"GetValueResult"_s << QString::fromUtf8(answer) << u"7"_s;
}

void ExchangeTest::post_responses()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, fieldNames);
    QFETCH(QString, shown);
    QFETCH(QString, result);
    m_server->handle("/svc", LoopbackServer::reply(reply));
    PlainFields fields;
    QCOMPARE(post(fields, u"/svc"_s, fieldNames), result);
    QCOMPARE(fields.wsResponse, shown);
}

void ExchangeTest::post_refusedBeforeSending_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("not well-formed")
        << u"/svc"_s << u"a"_s << u"<?xml version=\"1.0\"?>\n<a><b></a>"_s
        << int(FailureCode::RequestNotWellFormed) << u"line 2"_s;
    QString laughs = u"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY l0 \"lol\">"_s;
    for (int i = 1; i <= 9; ++i) {
        laughs += u"<!ENTITY l%1 \"%2\">"_s.arg(i).arg(u"&l%1;"_s.arg(i - 1).repeated(10));
    }
    laughs += u"]><soap:Envelope><soap:Body>&l9;</soap:Body></soap:Envelope>"_s;
    QTest::newRow("entities that expand a billion times")
        << u"/svc"_s << u"a"_s << laughs << int(FailureCode::RequestNotWellFormed) << u"entity"_s;
    const QString doctype =
        u"<?xml version=\"1.0\"?><!-- c --><?pi x?><!DOCTYPE soap:Envelope><soap:Envelope>"_s;
    QTest::newRow("a document type declaration and nesting deeper than 256")
        << u"/svc"_s << u"a"_s
        << doctype + u"<d>"_s.repeated(300) + u"</d>"_s.repeated(300) + u"</soap:Envelope>"_s
        << int(FailureCode::RequestNotWellFormed)
        << u"has a document type declaration (<!DOCTYPE), so the XML parser's size limits apply "
           "to it, and it passes one: nesting deeper than 256 elements (line 1, column "_s;
    QTest::newRow("a document type declaration and a name of 60,000 characters")
        << u"/svc"_s << u"a"_s
        << doctype + u"<"_s + u"n"_s.repeated(60000) + u"/></soap:Envelope>"_s
        << int(FailureCode::RequestNotWellFormed)
        << u"it passes one: a name of over 50,000 characters"_s;
    QTest::newRow("a document type declaration and an attribute value of 11 MB")
        << u"/svc"_s << u"a"_s
        << doctype + u"<v a=\""_s + u"x"_s.repeated(11000000) + u"\"/></soap:Envelope>"_s
        << int(FailureCode::RequestNotWellFormed)
        << u"it passes one: an attribute value of over 10,000,000 bytes"_s;
    QTest::newRow("line break in the SOAP action")
        << u"/svc"_s << u"a\r\nX-Injected: 1"_s << request << int(FailureCode::ControlCharacter)
        << u"SOAPAction"_s;
    QTest::newRow("tab in the URL") << u"http://127.0.0.1:1/\tx"_s << u"a"_s << request
                                    << int(FailureCode::ControlCharacter) << u"URL"_s;
    QTest::newRow("ftp address") << u"ftp://127.0.0.1/x"_s << u"a"_s << request
                                 << int(FailureCode::SchemeNotAllowed) << u"ftp://"_s;
    QTest::newRow("address without scheme") << u"THE WEB SERVICE ADDRESS"_s << u"a"_s << request
                                            << int(FailureCode::SchemeNotAllowed) << u"http://"_s;
    QTest::newRow("a blank before the address")
        << u" http://127.0.0.1:1/svc"_s << u"a"_s << request << int(FailureCode::BlankAroundAddress)
        << u"The address begins with a blank"_s;
    QTest::newRow("a blank after the address")
        << u"http://127.0.0.1:1/svc "_s << u"a"_s << request << int(FailureCode::BlankAroundAddress)
        << u"The address ends with a blank"_s;
    QTest::newRow("a no-break space after the address")
        << u"http://127.0.0.1:1/svc\u00a0"_s << u"a"_s << request
        << int(FailureCode::BlankAroundAddress) << u"The address ends with a blank"_s;
    QTest::newRow("the password of an ftp address is not repeated")
        << u"ftp://alice:S3cr3tPW@127.0.0.1/x"_s << u"a"_s << request
        << int(FailureCode::SchemeNotAllowed) << u"ftp://alice:***@127.0.0.1/x"_s;
}

void ExchangeTest::post_refusedBeforeSending()
{
    QFETCH(QString, address);
    QFETCH(QString, action);
    QFETCH(QString, xml);
    QFETCH(int, code);
    QFETCH(QString, says);
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    const QString result = post(fields, address, {}, action, xml);
    QVERIFY2(result.startsWith(u"Error: "_s + QString::number(code) + u" - "_s),
             qPrintable(result));
    QVERIFY2(result.contains(says), qPrintable(result));
    QVERIFY2(!result.contains(u"S3cr3tPW"_s), qPrintable(result));
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(fields.wsResponse, u"waiting...\r\n"_s);
}

void ExchangeTest::post_unreachable_keepsEarlierResponse()
{
    const ClosedPort closed;
    const quint16 freePort = closed.port();
    QVERIFY(freePort != 0);
    PlainFields fields;
    fields.wsResponse = u"earlier"_s;
    const QString result = post(fields, u"http://127.0.0.1:%1/"_s.arg(freePort), u"v"_s);
    QVERIFY2(result.startsWith(u"Error: 7 - "_s), qPrintable(result));
    QVERIFY2(result.contains(QString::number(freePort)), qPrintable(result));
    QCOMPARE(fields.wsResponse, u"earlier"_s);
}

void ExchangeTest::post_redirect_postsAgain_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("301") << 301;
    QTest::newRow("302") << 302;
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
}

void ExchangeTest::post_redirect_postsAgain()
{
    QFETCH(int, status);
    m_server->handle("/old", LoopbackServer::reply(LoopbackServer::response(
                                 status, "moved", "text/plain", "Location: /new\r\n")));
    m_server->handle("/new", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    PlainFields fields;
    QCOMPARE(post(fields, u"/old"_s, u"GetValueResult"_s), u"7"_s);
    QCOMPARE(m_server->requests().size(), 2);
    const LoopbackServer::Request second = m_server->requests()[1];
    QCOMPARE(second.method, "POST");
    QCOMPARE(second.target, "/new");
    QCOMPARE(second.header("SOAPAction"), "urn:test/GetValue");
    QCOMPARE(second.body, m_server->requests()[0].body);
    QCOMPARE(fields.wsResponse, QString::fromUtf8(answer));
}

void ExchangeTest::post_bounds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::newRow("redirect loop") << u"/loop"_s << 47;
    QTest::newRow("redirect to file:") << u"/to-file"_s << int(FailureCode::SchemeNotAllowed);
    QTest::newRow("silent server") << u"/silent"_s << int(FailureCode::IdleBoundReached);
    QTest::newRow("body over the size bound") << u"/big"_s << int(FailureCode::ResponseTooLarge);
}

void ExchangeTest::post_bounds()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    m_server->handle("/loop", LoopbackServer::reply(LoopbackServer::response(
                                  302, "", "text/plain", "Location: /loop\r\n")));
    m_server->handle("/to-file", LoopbackServer::reply(LoopbackServer::response(
                                     302, "", "text/plain", "Location: file:///etc/passwd\r\n")));
    m_server->handle("/silent", LoopbackServer::silent());
    m_server->handle("/big",
                     LoopbackServer::reply(LoopbackServer::response(200, QByteArray(5000, 'x'))));
    HttpBounds bounds;
    bounds.idle = 300ms;
    bounds.maxBodyBytes = 4096;
    PlainFields fields;
    const QString result = post(fields, path, u"v"_s, u"a"_s, request, bounds);
    QVERIFY2(result.startsWith(u"Error: "_s + QString::number(code) + u" - "_s),
             qPrintable(result));
    QCOMPARE(fields.wsResponse, u"waiting...\r\n"_s);
}

void ExchangeTest::exchange_getSignalsHeadChunksProgressAndEnd()
{
    const QByteArray body = QByteArray("<v>1</v>").repeated(100000);
    m_server->handle("/get", LoopbackServer::reply(LoopbackServer::response(200, body)));
    Exchange exchange;
    QSignalSpy heads(&exchange, &Exchange::headReceived);
    QSignalSpy progress(&exchange, &Exchange::progress);
    QSignalSpy finished(&exchange, &Exchange::finished);
    QSignalSpy failed(&exchange, &Exchange::failed);
    QByteArray chunks;
    connect(&exchange, &Exchange::dataReceived, this,
            [&chunks](QByteArrayView chunk) { chunks += chunk; });
    exchange.start({"GET", m_server->url(u"/get"_s), {{u"X-Test"_s, u"1"_s}}, {}});
    QVERIFY(exchange.isRunning());
    QVERIFY(finished.wait(10000));
    QVERIFY(!exchange.isRunning());

    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().method, "GET");
    QCOMPARE(m_server->requests().first().header("X-Test"), "1");
    QCOMPARE(heads.size(), 1);
    QCOMPARE(heads.first().at(0).toInt(), 200);
    QCOMPARE(heads.first().at(1).toByteArray(), "HTTP/1.1 200 Status");
    QCOMPARE(heads.first().at(2).toByteArray(), "text/xml; charset=utf-8");
    QCOMPARE(chunks, body);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), body.size());
    const auto response = finished.first().first().value<ExchangeResponse>();
    QCOMPARE(response.status, 200);
    QCOMPARE(response.statusLine, "HTTP/1.1 200 Status");
    QCOMPARE(response.contentType, "text/xml; charset=utf-8");
    QCOMPARE(response.body, body);
    QVERIFY(failed.isEmpty());
}

// An exchange that does not keep the body still signals all of it, and tells its announced and
// its whole size.
void ExchangeTest::exchange_notKeepingTheBody_signalsEveryPiece()
{
    const QByteArray body = QByteArray("<a>0123456789</a>").repeated(20000);
    m_server->handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, body)));
    Exchange exchange;
    exchange.setKeepsBody(false);
    QSignalSpy finished(&exchange, &Exchange::finished);
    QByteArray pieces;
    qint64 announced = -1;
    connect(&exchange, &Exchange::headReceived, this,
            [&] { announced = exchange.announcedBodyBytes(); });
    connect(&exchange, &Exchange::dataReceived, this,
            [&](QByteArrayView piece) { pieces += piece; });
    exchange.start({"POST", m_server->url(u"/svc"_s), {}, "x"});
    QVERIFY(finished.wait(10000));
    const auto response = finished.first().first().value<ExchangeResponse>();
    QCOMPARE(pieces, body);
    QCOMPARE(announced, body.size());
    QCOMPARE(response.bodyBytes, body.size());
    QVERIFY(response.body.isEmpty());
}

// A fast service's large body comes in pieces of a few megabytes, each handed on before the next
// is read, not piled up while the socket has bytes; all of it, in order.
void ExchangeTest::exchange_notKeepingALargeBody_holdsAFewMegabytesAtATime()
{
    QByteArray body;
    for (int line = 0; body.size() < 24 * 1024 * 1024; ++line) {
        body += "<line>" + QByteArray::number(line) + "</line>\n";
    }
    m_server->handle("/large", LoopbackServer::reply(LoopbackServer::response(200, body)));
    Exchange exchange;
    exchange.setKeepsBody(false);
    QSignalSpy finished(&exchange, &Exchange::finished);
    QByteArray pieces;
    qsizetype largest = 0;
    connect(&exchange, &Exchange::dataReceived, this, [&](QByteArrayView piece) {
        pieces += piece;
        largest = qMax(largest, piece.size());
    });
    exchange.start({"POST", m_server->url(u"/large"_s), {}, "x"});
    QVERIFY(finished.wait(20000));
    QVERIFY(pieces == body);
    QVERIFY2(largest <= 5 * 1024 * 1024, qPrintable(QString::number(largest)));
}

namespace {

// What a sink was given: each body it was started on, and whether a piece came before any head.
class RecordingSink : public BodySink {
public:
    void startBody(const QByteArray& contentType, qint64 expectedBytes) override
    {
        bodies.append({contentType, expectedBytes, {}});
    }
    void feed(QByteArrayView bytes) override
    {
        if (bodies.isEmpty()) {
            pieceBeforeHead = true;
            return;
        }
        bodies.last().bytes += bytes;
    }

    struct Body {
        QByteArray contentType;
        qint64 expected = 0;
        QByteArray bytes;
    };
    QList<Body> bodies;
    bool pieceBeforeHead = false;
};

} // namespace

// A sink is started on each response, the redirect's own included, and the last one's body
// starts afresh and comes whole; the exchange keeps none of it.
void ExchangeTest::exchange_sink_getsEachResponseFromItsHead()
{
    QByteArray body;
    for (int line = 0; body.size() < 12 * 1024 * 1024; ++line) {
        body += "<line>" + QByteArray::number(line) + "</line>\n";
    }
    m_server->handle("/old", LoopbackServer::reply(LoopbackServer::response(
                                 302, "moved on", "text/plain", "Location: /large\r\n")));
    m_server->handle("/large", LoopbackServer::reply(LoopbackServer::response(200, body)));
    Exchange exchange;
    RecordingSink sink;
    exchange.setBodySink(&sink);
    QSignalSpy finished(&exchange, &Exchange::finished);
    QSignalSpy pieces(&exchange, &Exchange::dataReceived);
    exchange.start({"POST", m_server->url(u"/old"_s), {}, "x"});
    QVERIFY(finished.wait(20000));
    QVERIFY(!sink.pieceBeforeHead);
    QCOMPARE(sink.bodies.size(), 2);
    QCOMPARE(sink.bodies[0].contentType, "text/plain");
    QCOMPARE(sink.bodies[0].expected, 8);
    QVERIFY(sink.bodies[0].bytes.size() <= 8); // libcurl may pass on a followed redirect's body
    QCOMPARE(sink.bodies[1].expected, body.size());
    QVERIFY(sink.bodies[1].bytes == body);
    QVERIFY(pieces.isEmpty());
    const auto response = finished.first().first().value<ExchangeResponse>();
    QCOMPARE(response.bodyBytes, body.size());
    QVERIFY(response.body.isEmpty());
}

void ExchangeTest::exchange_endsOnce_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("notSent");
    QTest::newRow("refused before sending, from the event loop")
        << u"ftp://127.0.0.1/x"_s << false << int(FailureCode::SchemeNotAllowed) << true;
    QTest::newRow("cancelled while the server is silent")
        << u"/silent"_s << true << int(FailureCode::Cancelled) << false;
    QTest::newRow("cancelled before the refusal came")
        << u"ftp://127.0.0.1/x"_s << true << int(FailureCode::Cancelled) << false;
}

void ExchangeTest::exchange_endsOnce()
{
    QFETCH(QString, url);
    QFETCH(bool, cancel);
    QFETCH(int, code);
    QFETCH(bool, notSent);
    m_server->handle("/silent", LoopbackServer::silent());
    Exchange exchange;
    QSignalSpy finished(&exchange, &Exchange::finished);
    QSignalSpy failed(&exchange, &Exchange::failed);
    exchange.start(
        {"POST", url.startsWith(u'/') ? m_server->url(url) : url, {}, QByteArray("<a/>")});
    QVERIFY(failed.isEmpty()); // never from inside start()
    if (cancel) {
        if (url.startsWith(u'/')) {
            QTRY_COMPARE(m_server->requests().size(), 1);
        }
        exchange.cancel();
        QCOMPARE(failed.size(), 1);
    } else {
        QVERIFY(failed.wait(5000));
    }
    QTest::qWait(50);
    QCOMPARE(failed.size(), 1);
    QVERIFY(finished.isEmpty());
    const auto failure = failed.first().first().value<Failure>();
    QCOMPARE(failure.code, code);
    QCOMPARE(failure.notSent, notSent);
    QVERIFY(!exchange.isRunning());
}

QTEST_GUILESS_MAIN(ExchangeTest)
#include "test_exchange.moc"

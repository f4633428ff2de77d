// What the user typed, where it makes the exchange fail or must not, against a server that answers.
#include "hostile_cases.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Hostile;

namespace {

// What the user typed, where it makes the exchange fail or must not.
QList<HostileCase> userInputCases()
{
    const HttpBounds bounds = shortBounds();
    // Used in the rows that are refused, in the place where sentWhole puts the text of the
    // server's answer.
    const QString unchanged;
    const QChar high(0xd800);
    const QChar low(0xdc00);
    // Value k holds placeholder k + 1 twice: the request would double at every value.
    QStringList doubling;
    for (int k = 1; k <= 40; ++k) {
        // arg() replaces both %1 marks, so k = 1 gives "@Parametro2 @Parametro2 ". Filling in
        // value k leaves 2^k placeholders; all 40 would leave 2^40, far beyond the 256 MiB (2^28
        // bytes) allowed, so the size has to be worked out without building the text.
        doubling << u"@Parametro%1 @Parametro%1 "_s.arg(k + 1);
    }
    // replace() changes the string it is called on, so each variant starts from its own copy of
    // request. The 300 levels pass the default depth limit of 256 in libxml2.
    const QString deep = QString(request).replace(u"<id>string</id>"_s,
                                                  u"<d>"_s.repeated(300) + u"<id>string</id>"_s +
                                                      u"</d>"_s.repeated(300));
    // This is longer than the 50,000 characters libxml2 allows a name by default.
    const QString longName = u"n"_s.repeated(60000);
    // Eleven million ASCII letters are as many bytes in UTF-8, past the 10,000,000 allowed for one
    // text node. The placeholder stays in front, so the value must still be filled in.
    const QString bigText = QString(request).replace(
        u"<id>string</id>"_s,
        u"<id>string</id><t>"_s + u"x"_s.repeated(11 * 1000 * 1000) + u"</t>"_s);
    const QString named = QString(request).replace(
        u"<id>string</id>"_s, u"<id>string</id><"_s + longName +
                                  u" a=\"1\"><![CDATA[c]]><!-- c --></"_s + longName + u'>');
    // "<!DOCTYPE" that is no document type declaration: a value, a comment in the prolog.
    const QString doctypeInValue = QString(bigText).replace(
        u"<id>string</id>"_s, u"<id>string</id><h><![CDATA[<!DOCTYPE html><html></html>]]></h>"_s);
    // These variants build on bigText on purpose: were the harmless "<!DOCTYPE" taken for a
    // declaration, the size limit would apply and the request would be refused instead of sent.
    const QString doctypeInComment = QString(bigText).replace(
        u"?>\r\n"_s, u"?>\r\n<!-- <!DOCTYPE a> --><?pi <!DOCTYPE b?>\r\n"_s);
    // A real one, after a comment: libxml2's limits hold, and the text says which one passed.
    const QString doctypeInProlog = QString(bigText).replace(
        u"?>\r\n"_s, u"?>\r\n<!-- c -->\r\n<!DOCTYPE soap:Envelope>\r\n"_s);
    auto answering = replyWith(httpResponse(200, answer));
    // A request beyond libxml2's default limits: sent filled, answered and searched as any other.
    const auto sentWhole = [&](const char* name, const QString& xml) {
        // The value 42 replaces "string" in the request, and the answer to it yields 7. The last
        // field replaces every "string" in xml, so markup added to a variant must not contain that
        // word.
        return HostileCase{name,
                           answering,
                           u"GetValueResult"_s,
                           bounds,
                           u"7"_s,
                           false,
                           {},
                           QString::fromUtf8(answer),
                           1,
                           u"42"_s,
                           xml,
                           u"urn:test/GetValue"_s,
                           {},
                           QString(xml).replace(u"string"_s, u"42"_s)};
    };
    QList<HostileCase> cases{
        {"values that double the request are refused before it is built",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1009 - The filled XML Request would be larger than 256 MiB: at least "_s,
         true,
         {},
         unchanged,
         0,
         doubling.join(u','),
         request,
         u"urn:test/GetValue"_s,
         {},
         request},
        {"a lone surrogate in a value is refused",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1010 - The XML Request holds a lone surrogate (U+D800) at position 158, which "
         "UTF-8 cannot carry"_s,
         false,
         {},
         unchanged,
         0,
         u"4"_s + high,
         request,
         u"urn:test/GetValue"_s,
         {},
         QString(request).replace(u"string"_s, u"4"_s + high)},
        {"a lone surrogate in the SOAP action is refused",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1010 - The SOAPAction header holds a lone surrogate (U+DC00) at position 4, "
         "which UTF-8 cannot carry"_s,
         false,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn"_s + low,
         {}},
        {"a lone surrogate in the URL is refused",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1010 - The URL holds a lone surrogate (U+DC00) at position "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn:test/GetValue"_s,
         u"?"_s + low},
        {"a URL of 1 MiB is too long",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1012 - The URL is too long to send: "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn:test/GetValue"_s,
         u"?"_s + u"a"_s.repeated(1024 * 1024)},
        {"a URL of 9 MB is too long",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1012 - The URL is too long to send: "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"urn:test/GetValue"_s,
         u"?"_s + u"a"_s.repeated(9 * 1000 * 1000)},
        {"a SOAP action of 1 MiB is too long",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1012 - The SOAPAction header is too long to send: "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         request,
         u"a"_s.repeated(1024 * 1024),
         {}},
        sentWhole("nesting deeper than 256 is sent", deep),
        sentWhole("a text node over 10 MB is sent", bigText),
        sentWhole("a name of 60,000 characters is sent", named),
        sentWhole("a CDATA value holding <!DOCTYPE and a text over 10 MB are sent", doctypeInValue),
        sentWhole("a comment before the root holding <!DOCTYPE and a text over 10 MB are sent",
                  doctypeInComment),
        {"a document type declaration and a text over 10 MB name the limit",
         answering,
         u"GetValueResult"_s,
         bounds,
         u"Error: 1001 - The XML Request has a document type declaration (<!DOCTYPE), so the XML "
         "parser's size limits apply to it, and it passes one: a text of over 10,000,000 bytes "
         "(line 5, column "_s,
         true,
         {},
         unchanged,
         0,
         u"42"_s,
         doctypeInProlog,
         u"urn:test/GetValue"_s,
         {},
         QString(doctypeInProlog).replace(u"string"_s, u"42"_s)},
    };
    return cases;
}

// The cases, made once: some carry texts of megabytes.
const QList<HostileCase>& allCases()
{
    // Several entries hold texts of 11 million characters, so the list is handed out by reference
    // and must not be copied for each row.
    static const QList<HostileCase> cases = userInputCases();
    return cases;
}

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only indexes go into the rows, which keeps the huge requests out of Qt Test's data table.
    void press_hostileServer_data() { addRows(allCases()); }
    void press_hostileServer();
};

void HostileInputTest::press_hostileServer()
{
    // Rows and cases are matched by position alone, so both slots must use the same allCases().
    QFETCH(int, index);
    pressCase(allCases().at(index));
}

QTEST_GUILESS_MAIN(HostileInputTest)
#include "test_hostile_input.moc"

/*
 * Feeds readDescription documents made up in memory and checks the error text or, for the large
 * one, the operation that comes out. The callback passed to readDescription takes the place of the
 * network: it hands back the bytes and counts its calls, which shows how many documents were asked
 * for before the reading stopped. An expected error arrives as a thrown Failure, so the QFAIL
 * after such a call is reached when the call returns normally. refused runs once for each row of
 * refused_data; the other tests build their input themselves.
 */
#include "wsdl_fixtures.h"

#include <QTest>

#include <wsdl/sample_writer.h>

using namespace WsdlFixtures;

// Descriptions made to hurt: none crashes, hangs, or reads what it must not.
class HostileDescriptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refused_data();
    void refused();
    void importsInACircle();
    void manyImportsInOneDocument();
    void hundredMegabytes();
};

namespace {

const QString root = u"http://h/root.wsdl"_s;

QString operationWsdl()
{
    Operation op;
    op.inputParts = u"<part name=\"a\" type=\"xsd:int\"/>"_s;
    op.style = u"rpc"_s;
    return service(op);
}

} // namespace

void HostileDescriptionsTest::refused_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("error");

    // Entity a is ten characters, and b to l each hold ten references to the letter before: i = 1
    // defines b as ten times &a;, i = 11 defines l. Expanding one &l; would give 10^12 characters.
    QString laughs = u"<?xml version=\"1.0\"?><!DOCTYPE definitions [<!ENTITY a \"aaaaaaaaaa\">"_s;
    for (int i = 1; i < 12; ++i) {
        laughs += u"<!ENTITY %1 \"%2\">"_s.arg(QChar(u'a' + i))
                      .arg(QString(u"&%1;"_s.arg(QChar(u'a' + i - 1))).repeated(10));
    }
    laughs += u"]>"_s + definitions(u"<documentation>&l;</documentation>"_s)
                            .replace(u"targetNamespace=\"urn:t\""_s,
                                     u"targetNamespace=\"urn:t\" name=\"&l;\""_s);
    QTest::newRow("entity expansion") << laughs
                                      << u"Error: 1103 - http://h/root.wsdl is not XML: it has a "
                                         "document type declaration, which is not read"_s;
    QTest::newRow("an external entity")
        << u"<!DOCTYPE definitions [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"_s +
               definitions(u"<documentation>&x;</documentation>"_s)
        << u"Error: 1103 - http://h/root.wsdl is not XML: it has a document type declaration, "
           "which is not read"_s;
    QTest::newRow("an external DTD")
        << u"<!DOCTYPE definitions SYSTEM \"http://127.0.0.1:1/x.dtd\">"_s + definitions({})
        << u"Error: 1103 - http://h/root.wsdl is not XML: it has a document type declaration, "
           "which is not read"_s;
    QTest::newRow("an undeclared entity") << definitions(u"<documentation>&x;</documentation>"_s)
                                          << u"Error: 1103 - http://h/root.wsdl is not XML: 1:"_s;
    QTest::newRow("nesting 100,000 deep")
        << definitions(u"<documentation>"_s + u"<a>"_s.repeated(100000))
        << u"Error: 1103 - http://h/root.wsdl is not XML: 1:"_s;
    // Refused for its missing binding, not for the include: the element is plain markup to the
    // reader.
    QTest::newRow("an XInclude is not followed")
        << definitions(u"<types><xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" "
                       "href=\"file:///etc/passwd\"/></types>"_s)
        << u"Error: 1105 - The description has no SOAP 1.1 or SOAP 1.2 binding with a port"_s;
}

void HostileDescriptionsTest::refused()
{
    QFETCH(QString, document);
    QFETCH(QString, error);

    int fetches = 0;
    try {
        readDescription(QUrl(root), [&](const QUrl& url) {
            ++fetches;
            // No row expects error 1106, so asking for a second document fails the comparison
            // below, with the address in its message.
            if (url.toString() != root) {
                throw Failure{1106, u"asked for "_s + url.toString()};
            }
            return document.toUtf8();
        });
        QFAIL("read");
    } catch (const Failure& failure) {
        // Compared by its start: rows ending in 1: fix the line of the parse error and leave the
        // rest of the message open.
        QVERIFY2(errorText(failure).startsWith(error), qPrintable(errorText(failure)));
    }
    QCOMPARE(fetches, 1);
}

void HostileDescriptionsTest::importsInACircle()
{
    // Document n imports n + 1, the last the first again: 100,000 of them.
    int fetches = 0;
    try {
        readDescription(QUrl(u"http://h/0.wsdl"_s), [&](const QUrl& url) {
            ++fetches;
            // 7.wsdl gives n = 7 and so imports 8.wsdl; 99999.wsdl leads back to 0.wsdl.
            const int n = url.fileName().section(u'.', 0, 0).toInt();
            return definitions(u"<import location=\"%1.wsdl\"/>"_s.arg((n + 1) % 100000) +
                               u"<import location=\"0.wsdl\"/>"_s)
                .toUtf8();
        });
        QFAIL("read");
    } catch (const Failure& failure) {
        QCOMPARE(errorText(failure),
                 u"Error: 1107 - The description names more than 100 documents"_s);
    }
    // Documents 0 to 99 were fetched; 99.wsdl names the 101st, and the repeated import of 0.wsdl
    // adds nothing to the count.
    QCOMPARE(fetches, 100);
}

void HostileDescriptionsTest::manyImportsInOneDocument()
{
    QString imports;
    for (int i = 0; i < 100000; ++i) {
        imports += u"<import location=\"d%1.wsdl\"/>"_s.arg(i);
    }
    int fetches = 0;
    try {
        readDescription(QUrl(root), [&](const QUrl&) {
            ++fetches;
            return definitions(imports).toUtf8();
        });
        QFAIL("read");
    } catch (const Failure& failure) {
        QCOMPARE(errorText(failure),
                 u"Error: 1107 - The description names more than 100 documents"_s);
    }
    // The limit counts names, not fetches: it is hit before the first import is fetched.
    QCOMPARE(fetches, 1);
}

void HostileDescriptionsTest::hundredMegabytes()
{
    // 100 MB of schema: read whole, within the bounds, and the operation is still there.
    QByteArray types = "<types><xsd:schema targetNamespace=\"urn:t\">";
    const QByteArray element =
        "<xsd:complexType name=\"T%1\"><xsd:sequence><xsd:element name=\"e\" "
        "type=\"xsd:string\" minOccurs=\"0\"/></xsd:sequence></xsd:complexType>\n";
    types.reserve(101 * 1000 * 1000);
    for (int i = 0; types.size() < 100 * 1000 * 1000; ++i) {
        // replace works in place, so it gets a copy; element keeps its %1 for the next round.
        types += QByteArray(element).replace("%1", QByteArray::number(i));
    }
    types += "</xsd:schema></types>";
    // The types go in after the conversion to UTF-8, so the 100 MB never exist as a QString, which
    // would take twice the bytes.
    const QByteArray document =
        definitions(u"@TYPES@"_s + operationWsdl()).toUtf8().replace("@TYPES@", types);
    try {
        const std::unique_ptr<Description> description =
            readDescription(QUrl(root), [&](const QUrl&) { return document; });
        QCOMPARE(description->operations.size(), 1);
        QVERIFY(writeSample(*description, 0).request.contains(u"<a>string</a>"_s));
    } catch (const Failure& failure) {
        QFAIL(qPrintable(errorText(failure)));
    }
}

QTEST_GUILESS_MAIN(HostileDescriptionsTest)
#include "test_hostile_descriptions.moc"

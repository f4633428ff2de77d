/*
 * Sends requests through the whole request path to a running SOAP service and compares the
 * extracted result with the expected text. The service is started once before the rows and stopped
 * after them, and the rows share its address. A row names an operation, its parameters and the
 * values; the request is built from these just before the press.
 */
#include "support/greeting_service.h"
#include "support/plain_fields.h"
#include "support/press.h"

#include <main_window/request/request_path.h>

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each parameter becomes an element holding the word "string", which the request path replaces
// with the row's values in order: name and city with "Ana,Oslo" send Ana and Oslo. Both marks are
// filled by one call of arg(), so a percent sign within the elements is not expanded again.
QString templateFor(const QString& operation, const QStringList& parameters)
{
    // As a service's description page shows a SOAP 1.1 request.
    QString elements;
    for (const QString& parameter : parameters) {
        elements += u"      <%1>string</%1>\r\n"_s.arg(parameter);
    }
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
           "  <soap:Body>\r\n"
           "    <%1 xmlns=\"urn:wscliente.test\">\r\n%2"
           "    </%1>\r\n"
           "  </soap:Body>\r\n"
           "</soap:Envelope>"_s.arg(operation, elements);
}

} // namespace

// The whole request path against a real SOAP service of a SOAP framework, run as a child process
// on a free loopback port.
class SoapServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void press_realService_data();
    void press_realService();

private:
    GreetingService m_service;
    QString m_url;
};

void SoapServiceTest::initTestCase()
{
    m_service.start();
    m_url = m_service.url();
    // A failure here makes Qt Test skip the rows, so none of them runs without an address.
    QVERIFY(!m_url.isEmpty());
}

void SoapServiceTest::cleanupTestCase()
{
    m_service.stop();
}

void SoapServiceTest::press_realService_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("result");
    QTest::newRow("two strings, field with its prefix")
        << u"GetGreeting"_s << QStringList{u"name"_s, u"city"_s} << u"Ana,Oslo"_s
        << u"tns:GetGreetingResult"_s << u"Hello, Ana from Oslo!"_s;
    QTest::newRow("no fields: the fallback cut")
        << u"Add"_s << QStringList{u"a"_s, u"b"_s} << u"2,40"_s << QString() << u"42"_s;
    // Names are matched as written in the answer, prefix included: AddResult does not find
    // tns:AddResult.
    QTest::newRow("field without its prefix is not found")
        << u"Add"_s << QStringList{u"a"_s, u"b"_s} << u"2,40"_s << u"AddResult"_s << u"N/A"_s;
    // "two" is not a number, so the service refuses the request with a fault, whose faultcode is
    // then cut out like a normal field.
    QTest::newRow("a fault is processed like any response")
        << u"Add"_s << QStringList{u"a"_s, u"b"_s} << u"two,40"_s << u"faultcode"_s
        << u"soap11env:Client.SchemaValidationError"_s;
}

void SoapServiceTest::press_realService()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, parameters);
    QFETCH(QString, values);
    QFETCH(QString, fields);
    QFETCH(QString, result);

    PlainFields window;
    window.url = m_url;
    // The quotes are part of the header's value, as SOAP 1.1 writes it: "urn:wscliente.test/Add"
    // for Add.
    window.soapAction = u"\"urn:wscliente.test/"_s + operation + u'"';
    window.xmlSoap = templateFor(operation, parameters);
    window.criterios = values;
    window.campos = fields;
    pressAndWait(window);

    QVERIFY(window.messages.isEmpty());
    QVERIFY2(window.wsResponse.contains(u"soap11env:Envelope"), qPrintable(window.wsResponse));
    QCOMPARE(window.result, result);
}

QTEST_GUILESS_MAIN(SoapServiceTest)
#include "test_soap_service.moc"

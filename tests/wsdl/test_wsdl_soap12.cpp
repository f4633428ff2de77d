// SOAP 1.2 from the description to the Result box and the status, against real peers: a
// strict endpoint of WCF's shape, spyne's Soap12 and PHP's SoapServer.
#include "support/greeting_service.h"
#include "support/loopback_server.h"
#include "support/php_service.h"
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/soap_fixtures.h"
#include "support/strict_soap12.h"
#include "wsdl_fixtures.h"

#include <main_window/frm_main.h>
#include <main_window/request/exchange_status.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <wsdl_window/frm_read_wsdl.h>

using namespace WsdlFixtures;

namespace {

// Callers use the result without a check of their own; in a debug build a wrong object name or
// type stops at the assertion.
template <typename T> T* control(QWidget* window, const QString& name)
{
    auto* found = window->findChild<T*>(name);
    Q_ASSERT(found != nullptr);
    return found;
}

// Finds the window opened by Ctrl+O. The visibility test matters because a closed window can
// remain among the top-level widgets, and one from an earlier row must not be taken for the new
// one. Returns null if none is shown.
frmReadWsdl* readWsdlWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<frmReadWsdl*>(top); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

// The strict endpoint's reply in the WCF test. The text of EchoResult, "echoed", is what the
// Result box must show.
const QByteArray echoAnswer =
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><tns:EchoResponse "
    "xmlns:tns=\"http://tempuri.org/\"><tns:EchoResult>echoed</tns:EchoResult>"
    "</tns:EchoResponse></s:Body></s:Envelope>";

} // namespace

// The spyne and PHP services run for the whole test program, from initTestCase() to
// cleanupTestCase(), while the WCF-shaped endpoint is built anew for each row. Tests that check
// the windows go through walk(); the others run a RequestPath::Press on PlainFields, without a
// window.
class WsdlSoap12Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void wcf_readUsePress_data();
    void wcf_readUsePress();
    void spyne_readUsePress_data();
    void spyne_readUsePress();
    void spyne_soap11Envelope_faultInTheStatus();
    void php_press_data();
    void php_press();

private:
    // As a user goes: URL Ws, Ctrl+O, Read, the operation, Use, the values, Get It!!; the
    // Read WSDL window's status with the operation selected, and the main window's after.
    struct Walk {
        QStringList listed;
        QString readStatus;
        QString result;
        QString status;
    };
    // Hands its findings back through seen because QVERIFY and QCOMPARE leave the function with a
    // plain return, which needs a void one. After a failed check seen is only partly filled.
    void walk(frmMain& main, const QString& urlWs, const QString& operation, const QString& values,
              Walk& seen);

    GreetingService m_spyne;
    PhpService m_php;
};

void WsdlSoap12Test::initTestCase()
{
    m_spyne.start(u"greeting_service.py"_s, u"http"_s, {u"soap12"_s});
    // An empty URL is taken as a service that did not start. A failure here makes QTest skip the
    // test functions, so they do not run into a missing peer one by one.
    QVERIFY(!m_spyne.url().isEmpty());
    m_php.start(u"php_soap12_service.php"_s);
    QVERIFY(!m_php.url().isEmpty());
}

// QTest calls this after each test function and each data row, so windows left open by one do not
// get in the way of the next.
void WsdlSoap12Test::cleanup()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        window->close();
    }
}

void WsdlSoap12Test::cleanupTestCase()
{
    m_spyne.stop();
    m_php.stop();
}

void WsdlSoap12Test::walk(frmMain& main, const QString& urlWs, const QString& operation,
                          const QString& values, Walk& seen)
{
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    control<LineView>(&main, u"txtUrl"_s)->setText(urlWs);
    // The window is looked up right after the key without a wait, so Ctrl+O must show it before
    // the key event returns.
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    frmReadWsdl* window = readWsdlWindow();
    QVERIFY(window != nullptr);
    // No address is typed here: the window has to bring it along from the main window's URL box,
    // and Return starts the reading.
    QTest::keyClick(control<LineView>(window, u"txtAddress"_s), Qt::Key_Return);
    auto* status = control<QLabel>(window, u"lblStatus"_s);
    // The word "operations" appears once the description has been read. An error text without it
    // runs into the 10 second limit instead.
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(u"operations"_s), 10000);
    auto* list = control<QListWidget>(window, u"lstOperations"_s);
    for (int i = 0; i < list->count(); ++i) {
        seen.listed.append(list->item(i)->text());
    }
    const QList<QListWidgetItem*> items = list->findItems(operation, Qt::MatchExactly);
    // Exactly one entry may carry the full text, including the SOAP version, so the selection
    // below is unambiguous.
    QCOMPARE(items.size(), 1);
    list->setCurrentItem(items.first());
    // Read only after the selection, because the note about what an operation also asks for
    // belongs to the selected one.
    seen.readStatus = status->text();
    // Taken before the click on Use, so the comparison does not depend on the window after it.
    // Carriage returns are removed from both texts there, so only a difference in line ends is
    // ignored.
    const QString sample = control<TextArea>(window, u"txtSample"_s)->text();
    control<QPushButton>(window, u"cmdUse"_s)->click();
    // What Use put in the box is the sample the window showed.
    QCOMPARE(QString(control<TextArea>(&main, u"txtXmlSoap"_s)->text()).remove(u'\r'),
             QString(sample).remove(u'\r'));
    auto* inputValues = control<LineView>(&main, u"txtCriterios"_s);
    // Use must leave the focus in the values box. The check retries, since a change of active
    // window can take some turns of the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), inputValues);
    inputValues->setText(values);
    auto* resultBox = control<TextArea>(&main, u"txtResult"_s);
    // A marker that no answer is expected to equal, so any change of the box, even to an empty
    // text, shows that the press has delivered something.
    resultBox->setText(u"waiting"_s);
    control<QPushButton>(&main, u"cmdRequest"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultBox->text() != u"waiting"_s, 10000);
    auto* mainStatus = control<QLabel>(&main, u"lblStatus"_s);
    // The result can be in the box while the status still reports receiving, so the status is
    // copied only once that text is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!mainStatus->text().startsWith(u"Receiving"_s), 10000);
    seen.result = resultBox->text();
    seen.status = mainStatus->text();
}

void WsdlSoap12Test::wcf_readUsePress_data()
{
    QTest::addColumn<QString>("assertions");
    QTest::addColumn<QString>("readStatus");
    QTest::newRow("no security: optional addressing")
        << WcfPolicy::optionalAddressing << u"1 operations"_s;
    // Three assertions go in but the note names two things: message security and reliable
    // messaging. The demand for addressing is not listed, and the test below checks that the
    // request carries a wsa:To header.
    QTest::newRow("message security and a reliable session: the note")
        << WcfPolicy::symmetricBinding + WcfPolicy::usingAddressing + WcfPolicy::reliableSession
        << u"1 operations · this operation also asks for: message security, reliable messaging"_s;
}

void WsdlSoap12Test::wcf_readUsePress()
{
    QFETCH(QString, assertions);
    QFETCH(QString, readStatus);
    LoopbackServer server;
    const QString address = server.url(u"/Service.svc"_s);
    // The description contains the endpoint's own address, so the server must exist and have its
    // port before the text can be built.
    const QByteArray wsdl = wcfWsHttp(assertions, address).toUtf8();
    const LoopbackServer::Handler endpoint = StrictSoap12::handler(echoAnswer);
    server.handle("/Service.svc",
                  [&](const LoopbackServer::Request& request, RawConnection& connection) {
                      // One path serves both roles, as the user enters a single URL: a GET fetches
                      // the description, any other method goes to the strict endpoint.
                      if (request.method == "GET") {
                          connection.write(LoopbackServer::response(200, wsdl));
                      } else {
                          endpoint(request, connection);
                      }
                  });

    frmMain main;
    Walk seen;
    walk(main, address, u"Echo (SOAP 1.2)"_s, u"hello"_s, seen);
    QCOMPARE(seen.listed, QStringList{u"Echo (SOAP 1.2)"_s});
    QCOMPARE(seen.readStatus, readStatus);
    QCOMPARE(seen.result, u"echoed"_s);
    QVERIFY2(seen.status.startsWith(u"200 "_s), qPrintable(seen.status));

    // The description was fetched by GET first, so the last request is the one from the press.
    const LoopbackServer::Request sent = server.requests().last();
    QCOMPARE(sent.method, "POST");
    // SOAP 1.2 carries the action as a parameter of the Content-Type, which is why the next check
    // wants no SOAPAction header at all.
    QCOMPARE(sent.header("Content-Type"),
             "application/soap+xml; charset=utf-8; action=\"http://tempuri.org/IService/Echo\"");
    QCOMPARE(sent.headerCount("SOAPAction"), 0);
    QVERIFY(sent.body.contains("<text>hello</text>"));
    // The header must hold the very address the press went to, marked as one the receiver has to
    // understand.
    QVERIFY(
        sent.body.contains("<wsa:To soap:mustUnderstand=\"1\">" + address.toUtf8() + "</wsa:To>"));
}

void WsdlSoap12Test::spyne_readUsePress_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("status");
    // The values box takes the inputs separated by commas, in order: "2,3" fills the two operands
    // of Add and gives 5. The status column is a regular expression anchored only at the start, so
    // what follows "200 OK · " may vary.
    QTest::newRow("Add") << u"Add (SOAP 1.2)"_s << u"2,3"_s << u"5"_s << u"^200 OK · "_s;
    QTest::newRow("GetGreeting") << u"GetGreeting (SOAP 1.2)"_s << u"Ana,Oslo"_s
                                 << u"Hello, Ana from Oslo!"_s << u"^200 OK · "_s;
}

void WsdlSoap12Test::spyne_readUsePress()
{
    QFETCH(QString, operation);
    QFETCH(QString, values);
    QFETCH(QString, result);
    QFETCH(QString, status);
    frmMain main;
    Walk seen;
    walk(main, m_spyne.url(), operation, values, seen);
    // The order is compared too. Join12 is listed but not pressed in any row.
    QCOMPARE(seen.listed, (QStringList{u"GetGreeting (SOAP 1.2)"_s, u"Add (SOAP 1.2)"_s,
                                       u"Join12 (SOAP 1.2)"_s}));
    QCOMPARE(seen.readStatus, u"3 operations"_s);
    if (!result.isEmpty()) {
        QCOMPARE(seen.result, result);
    }
    QVERIFY2(QRegularExpression(status).match(seen.status).hasMatch(), qPrintable(seen.status));
}

// Sends the SOAP 1.1 request to the service that speaks 1.2. The fault that comes back must be
// read as a SOAP 1.2 one, and its code, subcode and reason must appear in the status.
void WsdlSoap12Test::spyne_soap11Envelope_faultInTheStatus()
{
    PlainFields fields;
    fields.url = m_spyne.url();
    fields.soapAction = u"\"Add\""_s;
    fields.xmlSoap = SoapFixtures::request;
    fields.criterios = u"2,3"_s;
    RequestPath::Press press(fields, fields.messageBox());
    // The spy is connected before start(), so an end reported early is not missed.
    QSignalSpy ended(&press, &RequestPath::Press::finished);
    QVERIFY(press.start());
    QVERIFY(ended.wait(pressWaitMs));
    const auto outcome = ended.first().first().value<RequestPath::PressOutcome>();
    const QString text = ExchangeStatus::outcomeText(outcome, outcome.elapsed);
    // The pattern is anchored at both ends; only the middle part between the status line and the
    // fault is left open. The braces around the namespace and the dots in it are escaped, because
    // they stand for themselves.
    QVERIFY2(QRegularExpression(u"^500 Internal Server Error · .* · soap12env:Sender/SoapError: "
                                "No \\{http://www\\.w3\\.org/2003/05/soap-envelope\\}Envelope "
                                "element was found!$"_s)
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void WsdlSoap12Test::php_press_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("answerType");
    QTest::addColumn<QString>("status");
    const QString request12 = SoapFixtures::request12;
    // The two values arrive as separate inputs: "42,Zoë" comes back as "Zoë has 42". The non-ASCII
    // letter also shows that the encoding survives both directions.
    QTest::newRow("SOAP 1.2") << request12 << u"42,Zoë"_s << u"Zoë has 42"_s
                              << QByteArray("application/soap+xml; charset=utf-8")
                              << u"^200 OK · "_s;
    // The value 0 makes the service answer with a fault. The empty result tells php_press() not to
    // compare the result field, so this row rests on the status and the content type.
    QTest::newRow("SOAP 1.2 fault in the status")
        << request12 << u"0,Zoë"_s << QString() << QByteArray("application/soap+xml; charset=utf-8")
        << u"^500 Internal Server Error · .* · Sender: Value 0 is not known$"_s;
    // The same service and values with a 1.1 envelope: the answer's media type changes to
    // text/xml, while the result stays the same.
    QTest::newRow("SOAP 1.1: PHP answers in kind")
        << SoapFixtures::request << u"42,Zoë"_s << u"Zoë has 42"_s
        << QByteArray("text/xml; charset=utf-8") << u"^200 OK · "_s;
}

void WsdlSoap12Test::php_press()
{
    QFETCH(QString, xml);
    QFETCH(QString, values);
    QFETCH(QString, result);
    QFETCH(QByteArray, answerType);
    QFETCH(QString, status);
    PlainFields fields;
    fields.url = m_php.url();
    fields.soapAction = u"\"urn:test#GetValue\""_s;
    fields.xmlSoap = xml;
    fields.criterios = values;
    fields.campos = u"GetValueResult"_s;
    RequestPath::Press press(fields, fields.messageBox());
    QByteArray contentType;
    // The content type is picked up from the signal for the response head, which comes before the
    // end of the press. The connection must therefore be made before start().
    connect(&press, &RequestPath::Press::headReceived, this,
            [&contentType](int, const QByteArray&, const QByteArray& type) { contentType = type; });
    QSignalSpy ended(&press, &RequestPath::Press::finished);
    QVERIFY(press.start());
    QVERIFY(ended.wait(pressWaitMs));
    const auto outcome = ended.first().first().value<RequestPath::PressOutcome>();
    // Shows which SOAP version the service answered in, something the result text alone would not
    // reveal.
    QCOMPARE(contentType, answerType);
    if (!result.isEmpty()) {
        QCOMPARE(fields.result, result);
    }
    const QString text = ExchangeStatus::outcomeText(outcome, outcome.elapsed);
    QVERIFY2(QRegularExpression(status).match(text).hasMatch(), qPrintable(text));
}

QTEST_MAIN(WsdlSoap12Test)
#include "test_wsdl_soap12.moc"

// The README's walk-through, made through the main window against scripts/demo-service started
// once as a user starts it: the service's WSDL read with Ctrl+O and an operation used, the request
// the README gives by hand, and each operation's sample request and SOAP action copied from the
// service's description page, each pressed with "Get It!!".

#include "support/main_window_fixture.h"
#include "support/modal_closer.h"
#include "support/shown_window.h"

#include <main_window/frm_main.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;

namespace {

// The indented block that follows the line ending in marker in the README, without its indent.
QString readmeBlockAfter(const QString& marker)
{
    QFile file(QString::fromUtf8(WS_SOURCE_DIR) + u"/README.md"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].endsWith(marker)) {
        ++at;
    }
    at += 2; // the marker and the blank line after it
    QStringList block;
    for (; at < lines.size() && lines[at].startsWith(u"    "_s); ++at) {
        block.append(lines[at].mid(4));
    }
    return block.join(u'\n');
}

struct Sample {
    QString soapAction;
    QString request;
};

// What the description page shows for operation: its SOAPAction line's value and the request
// under the headers, as a user copies them from the browser.
Sample sampleFromPage(const QString& page, const QString& operation)
{
    const qsizetype heading = page.indexOf(u"<h2>%1</h2>"_s.arg(operation));
    const qsizetype start = page.indexOf(u"<pre>"_s, heading) + 5;
    const qsizetype end = page.indexOf(u"</pre>"_s, start);
    if (heading < 0 || start < 5 || end < 0) {
        return {};
    }
    QString shown = page.mid(start, end - start);
    shown.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&#x27;"_s, u"'"_s)
        .replace(u"&amp;"_s, u"&"_s);
    const QRegularExpressionMatch action =
        QRegularExpression(u"^SOAPAction: (.*)$"_s, QRegularExpression::MultilineOption)
            .match(shown);
    return {action.captured(1), shown.mid(shown.indexOf(u"\n\n"_s) + 2)};
}

} // namespace

class DemoServiceTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void readWsdl_useOperation_data();
    void readWsdl_useOperation();
    void readmeRequest_addsTwoAndThree();
    void pageSample_pressed_data();
    void pageSample_pressed();

private:
    void press(const QString& soapAction, const QString& request, const QString& values,
               const QString& fields);
    void pressGetIt();

    QProcess m_service;
    QString m_url;
    QString m_page;
};

void DemoServiceTest::initTestCase()
{
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QString::fromUtf8(WS_SOURCE_DIR) + u"/scripts/demo-service"_s, {});
    QVERIFY2(m_service.waitForStarted(10000), "scripts/demo-service does not start");
    QVERIFY2(m_service.waitForReadyRead(20000), "the demo service does not print its address");
    const QString first = QString::fromUtf8(m_service.readLine());
    const QRegularExpressionMatch address =
        QRegularExpression(u"^Demo SOAP 1\\.1 service at (http://127\\.0\\.0\\.1:[0-9]+/) "_s)
            .match(first);
    QVERIFY2(address.hasMatch(), qPrintable(first));
    m_url = address.captured(1);

    QNetworkAccessManager network;
    QNetworkRequest get{QUrl(m_url)};
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(get));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    m_page = QString::fromUtf8(reply->readAll());
}

void DemoServiceTest::cleanupTestCase()
{
    m_service.terminate();
    if (!m_service.waitForFinished(5000)) {
        m_service.kill();
        m_service.waitForFinished(5000);
    }
}

void DemoServiceTest::init()
{
    openWindow();
}

void DemoServiceTest::cleanup()
{
    closeWindow();
    // A Read WSDL window a failed row left open would be found by the next.
    QList<QPointer<QWidget>> readings;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmReadWsdl*>(top) != nullptr) {
            readings.append(top);
        }
    }
    for (const QPointer<QWidget>& reading : readings) {
        delete reading.data();
    }
}

// Fills the boxes as the walk-through says, presses "Get It!!" and waits for the result.
void DemoServiceTest::press(const QString& soapAction, const QString& request,
                            const QString& values, const QString& fields)
{
    control<LineView>(u"txtUrl"_s)->setText(m_url);
    control<LineView>(u"txtSoapAction"_s)->setText(soapAction);
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);
    control<LineView>(u"txtCriterios"_s)->setText(values);
    control<LineView>(u"txtCampos"_s)->setText(fields);
    pressGetIt();
}

void DemoServiceTest::pressGetIt()
{
    const ModalCloser closer;
    QTest::mouseClick(control<QPushButton>(u"cmdRequest"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(control<TextArea>(u"txtResult"_s)->text() != u"waiting..."_s, 20000);
    QVERIFY(closer.seen().isEmpty());
}

void DemoServiceTest::readWsdl_useOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("filledFields");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("fields"); // typed over the filled ones when not empty
    QTest::addColumn<QString>("result");

    QTest::newRow("Add: the Quick start's steps 1 to 3")
        << u"Add"_s << u"tns:AddResult"_s << u"2,3"_s << QString() << u"5"_s;
    QTest::newRow("Fail: step 4, the fault")
        << u"Fail"_s << u"tns:FailResult"_s << u"no reason"_s << u"faultcode,faultstring"_s
        << u"soap11env:Server.DemoFault,no reason"_s;
    QTest::newRow("GetPerson: step 5, a structure")
        << u"GetPerson"_s << u"tns:Id,tns:Name,tns:City"_s << u"2"_s << QString()
        << u"2,Bruno,Lisbon"_s;
}

// As the Quick start says: Ctrl+O, the WSDL address typed, Return, the operation chosen, Use;
// then the values typed over Input Values' text and "Get It!!" pressed.
void DemoServiceTest::readWsdl_useOperation()
{
    QFETCH(QString, operation);
    QFETCH(QString, filledFields);
    QFETCH(QString, values);
    QFETCH(QString, fields);
    QFETCH(QString, result);

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    const QPointer<frmReadWsdl> reading = shownWindow<frmReadWsdl>();
    QVERIFY2(!reading.isNull(), "Ctrl+O opens no Read WSDL window");
    auto* address = reading->findChild<LineView*>(u"txtAddress"_s);
    QCOMPARE(address->text(), QString()); // URL Ws holds its instruction text
    QTest::keyClicks(address, m_url + u"?wsdl"_s);
    QTest::keyClick(address, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(reading->findChild<QLabel*>(u"lblStatus"_s)->text(),
                              u"4 operations"_s, 20000);
    auto* list = reading->findChild<QListWidget*>(u"lstOperations"_s);
    const QList<QListWidgetItem*> items = list->findItems(operation, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    list->setCurrentItem(items.first());
    QTest::mouseClick(reading->findChild<QPushButton*>(u"cmdUse"_s), Qt::LeftButton);
    QTRY_VERIFY(reading.isNull() || !reading->isVisible());

    QCOMPARE(control<LineView>(u"txtUrl"_s)->text(), m_url);
    QCOMPARE(control<LineView>(u"txtSoapAction"_s)->text(), u"\"%1\""_s.arg(operation));
    QVERIFY(control<TextArea>(u"txtXmlSoap"_s)->text().contains(u">string<"_s));
    QVERIFY(control<QCheckBox>(u"chkString"_s)->isChecked());
    QCOMPARE(control<LineView>(u"txtCampos"_s)->text(), filledFields);
    auto* inputValues = control<LineView>(u"txtCriterios"_s);
    QTRY_COMPARE(QApplication::focusWidget(), inputValues);
    QTest::keyClick(inputValues, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(inputValues, values);
    if (!fields.isEmpty()) {
        control<LineView>(u"txtCampos"_s)->setText(fields);
    }
    pressGetIt();
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(), result);
}

// The by-hand way of the README: its address, its SOAP action and the request it prints.
void DemoServiceTest::readmeRequest_addsTwoAndThree()
{
    const QString request = readmeBlockAfter(u"Add's sample request:"_s);
    QVERIFY2(request.startsWith(u"<?xml"_s), qPrintable(request));
    QCOMPARE(request, sampleFromPage(m_page, u"Add"_s).request);

    press(u"\"Add\""_s, request, u"2,3"_s, u"tns:AddResult"_s);
    QVERIFY2(control<TextArea>(u"txtWsResponse"_s)->text().contains(u"<tns:AddResult>5<"_s),
             qPrintable(control<TextArea>(u"txtWsResponse"_s)->text()));
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(), u"5"_s);
}

void DemoServiceTest::pageSample_pressed_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("result");

    QTest::newRow("Add of two integers") << u"Add"_s << u"2,3"_s << u"tns:AddResult"_s << u"5"_s;
    QTest::newRow("Add refuses a word as an integer: a fault")
        << u"Add"_s << u"two,3"_s << u"faultcode"_s << u"soap11env:Client.SchemaValidationError"_s;
    QTest::newRow("Echo of a text") << u"Echo"_s << u"hello"_s << u"tns:EchoResult"_s << u"hello"_s;
    QTest::newRow("GetPerson answers a structure")
        << u"GetPerson"_s << u"2"_s << u"tns:Id,tns:Name,tns:City"_s << u"2,Bruno,Lisbon"_s;
    QTest::newRow("Fail answers a SOAP fault")
        << u"Fail"_s << u"no reason"_s << u"faultcode,faultstring"_s
        << u"soap11env:Server.DemoFault,no reason"_s;
}

// The walk-through's other steps, each with what the description page shows for its operation.
void DemoServiceTest::pageSample_pressed()
{
    QFETCH(QString, operation);
    QFETCH(QString, values);
    QFETCH(QString, fields);
    QFETCH(QString, result);

    const Sample sample = sampleFromPage(m_page, operation);
    QCOMPARE(sample.soapAction, u"\"%1\""_s.arg(operation));
    press(sample.soapAction, sample.request, values, fields);
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(), result);
}

QTEST_MAIN(DemoServiceTest)
#include "test_demo_service.moc"

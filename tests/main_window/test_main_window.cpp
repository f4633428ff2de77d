#include "support/loopback_server.h"
#include "support/modal_closer.h"
#include "support/soap_fixtures.h"

#include <main_window/frm_main.h>
#include <main_window/request/request_path.h>
#include <windowing/picture_button.h>
#include <windowing/text_area.h>
#include <windowing/window_builder.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using SoapFixtures::answer;
using SoapFixtures::request;

// What a control shows as text: a label's or box's text, a button's or check box's caption.
QString contentOf(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        return box->text();
    }
    if (auto* area = qobject_cast<TextArea*>(control)) {
        return area->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

// The control of window that widget belongs to (a box's inner editor belongs to the box).
QWidget* controlOf(QWidget* window, QWidget* widget)
{
    while (widget != nullptr && widget->parentWidget() != window) {
        widget = widget->parentWidget();
    }
    return widget;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void start_greetsBeforeShowingTheWindow();
    void window_hasCaptionAndClientArea();
    void controls_initialState_data();
    void controls_initialState();
    void focus_startsOnGetItAndFollowsTheTable();
    void accessibility_namesBoxesAndHelpButtons_data();
    void accessibility_namesBoxesAndHelpButtons();
    void getIt_untouchedWindow_putsStructureMessageInResult();
    void getIt_emptySoapAction_showsMessageBoxWithoutWaitCursor();
    void getIt_againstLoopbackServer_fillsTheBoxes();
    void getIt_inputDuringExchange_data();
    void getIt_inputDuringExchange();
    void lineBox_megabyteText_readsBackWhole();

private:
    template <typename T> T* control(const QString& name) const
    {
        return m_window->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<frmMain> m_window;
};

void MainWindowTest::init()
{
    const ModalCloser closer;
    m_window = frmMain::start();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void MainWindowTest::cleanup()
{
    m_window.reset();
}

void MainWindowTest::start_greetsBeforeShowingTheWindow()
{
    m_window.reset(); // the fixture's window
    const ModalCloser closer;
    const std::unique_ptr<frmMain> window = frmMain::start();

    QCOMPARE(closer.seen().size(), 1);
    const ModalCloser::Seen& greeting = closer.seen().first();
    QCOMPARE(greeting.text, u"Have a nice Day, Talven Mirosk From Mexico."_s);
    QCOMPARE(greeting.title, u"Ws Cliente"_s);
    QCOMPARE(greeting.buttons.size(), 1);
    QCOMPARE(QString(greeting.buttons.first()).remove(u'&'), u"OK"_s);
    QVERIFY(greeting.modal);
    QCOMPARE(greeting.otherWindowsVisible, 0);
    QVERIFY(window->isVisible());
}

void MainWindowTest::window_hasCaptionAndClientArea()
{
    QCOMPARE(m_window->windowTitle(), u"Ws Cliente"_s);
    QCOMPARE(m_window->size(), QSize(938, 721));
    QVERIFY(m_window->isWindow());
}

void MainWindowTest::controls_initialState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("checked");

    auto row = [](const char* name, const char* className, QRect geometry, const QString& content,
                  bool checked = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                            << geometry << content << checked;
    };
    row("Label1", "QLabel", {16, 8, 625, 25},
        u"This App can test a Web services and get the response quickly "_s);
    row("lblUrl", "QLabel", {8, 80, 57, 25}, u"URL Ws:"_s);
    row("txtUrl", "QLineEdit", {96, 72, 785, 25}, u"THE WEB SERVICE ADDRESS"_s);
    row("btnUrl", "PictureButton", {888, 64, 41, 41}, {});
    row("lblSoap", "QLabel", {8, 112, 73, 25}, u"Soap Action"_s);
    row("txtSoapAction", "QLineEdit", {96, 112, 785, 25}, {});
    row("btnSoap", "PictureButton", {888, 104, 41, 41}, {});
    row("lblFieldsSearch", "QLabel", {8, 144, 65, 25}, u"Fields to search"_s);
    row("txtCampos", "QLineEdit", {96, 144, 785, 25},
        u"field1,field2,..etc..etc . REMOVE THIS VALUES FOR YOUR VALUES"_s);
    row("lblInputValues", "QLabel", {8, 176, 57, 33}, u"Input Values"_s);
    row("txtCriterios", "QLineEdit", {96, 176, 785, 25},
        u"value1,value2,etc,etc.. tc . REMOVE THIS VALUES FOR YOUR VALUES"_s);
    row("lblXmlRequest", "QLabel", {8, 216, 89, 25}, u"XML Request"_s);
    row("txtXmlSoap", "TextArea", {96, 208, 785, 169}, {});
    row("btnXml", "PictureButton", {888, 208, 41, 41}, {});
    row("chkString", "QCheckBox", {8, 256, 89, 17}, u"String Inputs?"_s, true);
    row("lblWsResponse", "QLabel", {8, 392, 81, 25}, u"XML response"_s);
    row("txtWsResponse", "TextArea", {96, 384, 785, 169}, u"waiting...\r\n"_s);
    row("lblResult", "QLabel", {16, 584, 73, 25}, u"Result:"_s);
    row("txtResult", "TextArea", {96, 568, 785, 57}, u"waiting..."_s);
    row("cmdRequest", "QPushButton", {96, 632, 153, 49}, u"Get It!!"_s);
}

void MainWindowTest::controls_initialState()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, content);
    QFETCH(bool, checked);

    QWidget* widget = control<QWidget>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    QCOMPARE(contentOf(widget), content);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QCOMPARE(box->isChecked(), checked);
    }
    if (auto* button = qobject_cast<PictureButton*>(widget)) {
        QCOMPARE(button->currentPicture().deviceIndependentSize().toSize(), QSize(37, 35));
    }
}

void MainWindowTest::focus_startsOnGetItAndFollowsTheTable()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    const QStringList order{u"cmdRequest"_s, u"txtWsResponse"_s, u"txtResult"_s,    u"txtXmlSoap"_s,
                            u"txtUrl"_s,     u"txtSoapAction"_s, u"txtCriterios"_s, u"btnUrl"_s,
                            u"btnSoap"_s,    u"btnXml"_s,        u"chkString"_s,    u"txtCampos"_s,
                            u"cmdRequest"_s};
    QStringList visited;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        visited.append(controlOf(m_window.get(), focused)->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void MainWindowTest::accessibility_namesBoxesAndHelpButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("txtUrl") << u"txtUrl"_s << u"URL Ws:"_s;
    QTest::newRow("txtSoapAction") << u"txtSoapAction"_s << u"Soap Action"_s;
    QTest::newRow("txtCampos") << u"txtCampos"_s << u"Fields to search"_s;
    QTest::newRow("txtCriterios") << u"txtCriterios"_s << u"Input Values"_s;
    QTest::newRow("txtXmlSoap") << u"txtXmlSoap"_s << u"XML Request"_s;
    QTest::newRow("txtWsResponse") << u"txtWsResponse"_s << u"XML response"_s;
    QTest::newRow("txtResult") << u"txtResult"_s << u"Result:"_s;
    QTest::newRow("btnUrl") << u"btnUrl"_s << u"Help: where to find the URL"_s;
    QTest::newRow("btnSoap") << u"btnSoap"_s << u"Help: where to find the SOAP action"_s;
    QTest::newRow("btnXml") << u"btnXml"_s << u"Help: where to find the XML request"_s;
    QTest::newRow("cmdRequest") << u"cmdRequest"_s << u"Get It!!"_s;
    QTest::newRow("chkString") << u"chkString"_s << u"String Inputs?"_s;
}

void MainWindowTest::accessibility_namesBoxesAndHelpButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);

    // What a screen reader asks of the widget that takes the focus.
    QWidget* target = focusTarget(control<QWidget>(name));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void MainWindowTest::getIt_untouchedWindow_putsStructureMessageInResult()
{
    const ModalCloser closer;
    QTest::mouseClick(control<QPushButton>(u"cmdRequest"_s), Qt::LeftButton);

    QCOMPARE(m_window->findChild<TextArea*>(u"txtResult"_s)->text(),
             u"the XML Structure is not Correct. please verify your XML structura data."_s);
    QCOMPARE(m_window->findChild<TextArea*>(u"txtWsResponse"_s)->text(), u"waiting...\r\n"_s);
    QVERIFY(closer.seen().isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::getIt_emptySoapAction_showsMessageBoxWithoutWaitCursor()
{
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);
    const ModalCloser closer;
    QTest::mouseClick(control<QPushButton>(u"cmdRequest"_s), Qt::LeftButton);

    QCOMPARE(closer.seen().size(), 1);
    const ModalCloser::Seen& box = closer.seen().first();
    QCOMPARE(box.text, RequestPath::requiredMessage);
    QCOMPARE(box.title, u"Ws Cliente"_s);
    QVERIFY(box.modal);
    QVERIFY(box.cursorShape != int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(), u"waiting..."_s);
}

void MainWindowTest::getIt_againstLoopbackServer_fillsTheBoxes()
{
    LoopbackServer server;
    int cursorDuringExchange = -1;
    server.handle("/svc",
                  [&cursorDuringExchange](const LoopbackServer::Request& sent, QTcpSocket* socket) {
                      const QCursor* cursor = QApplication::overrideCursor();
                      cursorDuringExchange = cursor != nullptr ? int(cursor->shape()) : -1;
                      LoopbackServer::reply(LoopbackServer::response(200, answer))(sent, socket);
                  });

    control<QLineEdit>(u"txtUrl"_s)->setText(server.url(u"/svc"_s));
    control<QLineEdit>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    control<QLineEdit>(u"txtCampos"_s)->setText(u"GetValueResult,Missing"_s);
    control<QLineEdit>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);

    const ModalCloser closer;
    QTest::mouseClick(control<QPushButton>(u"cmdRequest"_s), Qt::LeftButton);

    QVERIFY(closer.seen().isEmpty());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("SOAPAction"), "urn:test/GetValue");
    QCOMPARE(control<TextArea>(u"txtXmlSoap"_s)->text(),
             QString(request)
                 .replace(u"<id>string</id>"_s, u"<id>42</id>"_s)
                 .replace(u"<name>string</name>"_s, u"<name>seven</name>"_s));
    QCOMPARE(control<TextArea>(u"txtWsResponse"_s)->text(), QString::fromUtf8(answer));
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(), u"7,N/A"_s);
    QCOMPARE(cursorDuringExchange, int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::getIt_inputDuringExchange_data()
{
    // What the user does 100 ms into an exchange whose answer comes after 600 ms.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("visible");
    const QString cancelled = u"Error: 1011 - The exchange was cancelled"_s;
    QTest::newRow("Escape ends the exchange at once") << 0 << cancelled << true;
    QTest::newRow("closing the window ends the exchange and closes it") << 1 << cancelled << false;
    QTest::newRow("an accessibility press starts no second exchange") << 2 << u"7"_s << true;
    QTest::newRow("another click starts no second exchange") << 3 << u"7"_s << true;
}

void MainWindowTest::getIt_inputDuringExchange()
{
    QFETCH(int, action);
    QFETCH(QString, result);
    QFETCH(bool, visible);
    LoopbackServer server;
    server.handle("/svc", [](const LoopbackServer::Request&, QTcpSocket* socket) {
        QTimer::singleShot(600, socket, [socket] {
            socket->write(LoopbackServer::response(200, answer));
            socket->disconnectFromHost();
        });
    });
    control<QLineEdit>(u"txtUrl"_s)->setText(server.url(u"/svc"_s));
    control<QLineEdit>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    control<QLineEdit>(u"txtCampos"_s)->setText(u"GetValueResult"_s);
    control<QLineEdit>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);
    auto* getIt = control<QPushButton>(u"cmdRequest"_s);

    QTimer::singleShot(100, this, [this, action, getIt] {
        switch (action) {
        case 0:
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            break;
        case 1:
            m_window->close();
            break;
        case 2:
            QAccessible::queryAccessibleInterface(getIt)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            break;
        default:
            getIt->click();
            break;
        }
    });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(getIt, Qt::LeftButton);
    if (result != u"7") {
        QVERIFY(clock.elapsed() < 500);
    }
    QTest::qWait(300); // a delayed click would come now

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(), result);
    QCOMPARE(control<TextArea>(u"txtWsResponse"_s)->text(),
             result == u"7" ? QString::fromUtf8(answer) : u"waiting...\r\n"_s);
    QCOMPARE(m_window->isVisible(), visible);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::lineBox_megabyteText_readsBackWhole()
{
    QString text(1024 * 1024, u'x');
    text[0] = u'<';
    text[text.size() - 1] = u'>';
    auto* box = control<QLineEdit>(u"txtUrl"_s);
    box->setText(text);
    QCOMPARE(box->text().size(), text.size());
    QCOMPARE(m_window->txtUrl(), text);
}

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"

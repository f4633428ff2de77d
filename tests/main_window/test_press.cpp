// The press of "Get It!!" in the window: what it writes, and what the window does while the
// exchange runs.
#include "support/loopback_server.h"
#include "support/main_window_fixture.h"
#include "support/modal_closer.h"
#include "support/soap_fixtures.h"

#include <main_window/frm_main.h>
#include <main_window/request/request_path.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using SoapFixtures::answer;
using SoapFixtures::request;

// Top-level windows on screen beside the main window (a help window a button opened).
int otherWindowsShown()
{
    int shown = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        // A widget that is not a frmMain gives null in the cast, so the sum grows by one only for
        // a window that is both visible and not the main window. With the main window and one help
        // window on screen the result is 1.
        shown += window->isVisible() && qobject_cast<const frmMain*>(window) == nullptr ? 1 : 0;
    }
    return shown;
}

} // namespace

// Each case works on a window opened by init and closed by cleanup, so boxes filled in one case do
// not reach the next. QObject has to stay the first base class, as moc requires; the fixture comes
// second and is private, being only a source of m_window and control().
class PressTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void getIt_untouchedWindow_putsStructureMessageInResult();
    void getIt_emptySoapAction_showsMessageBoxWithoutWaitCursor();
    void getIt_againstLoopbackServer_fillsTheBoxes();
    void getIt_undoInXmlRequest_bringsBackTheTemplate();
    // Qt Test pairs this slot with the one of the same name without "_data" and runs that one once
    // for each row. Renaming one of the two without the other breaks the pair.
    void getIt_inputDuringExchange_data();
    void getIt_inputDuringExchange();
    void getIt_stopsTheBoxesWrapAheadAtOnce();
    void getIt_duringExchange_controlsTakeNoInputAndSaySo_data();
    void getIt_duringExchange_controlsTakeNoInputAndSaySo();

private:
    // Clicks "Get It!!" and returns once the press has ended: its exchange runs on the event
    // loop.
    void clickGetItAndWait();
    // The window filled in for a request to server, whose answer comes after delayMs.
    void fillIn(LoopbackServer& server, int delayMs);
};

void PressTest::init()
{
    openWindow();
}

void PressTest::cleanup()
{
    closeWindow();
    // Taken after the main window has closed, to find what is still there. The list is a copy, so
    // closing a window does not change what the loop walks over.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        window->close(); // a help window a case opened
    }
}

void PressTest::clickGetItAndWait()
{
    // The spy has to exist before the click, because a press that stops at its checks can end
    // inside the click itself. Its signal would then be over before anybody listened.
    QSignalSpy ended(m_window.get(), &frmMain::pressFinished);
    QTest::mouseClick(control<QPushButton>(u"cmdRequest"_s), Qt::LeftButton);
    // Waiting for a signal that has already come would only run into the timeout. A failed check
    // in this helper returns from the helper alone; by default the calling test goes on.
    if (ended.isEmpty()) {
        QVERIFY(ended.wait(10000));
    }
    QCOMPARE(ended.size(), 1);
}

void PressTest::fillIn(LoopbackServer& server, int delayMs)
{
    // The delay is captured by value, since the handler runs after this function has returned. The
    // answer is written only when the pause reports true.
    server.handle("/svc", [delayMs](const LoopbackServer::Request&, RawConnection& connection) {
        if (connection.pause(std::chrono::milliseconds(delayMs))) {
            connection.write(LoopbackServer::response(200, answer));
        }
    });
    control<LineView>(u"txtUrl"_s)->setText(server.url(u"/svc"_s));
    control<LineView>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    control<LineView>(u"txtCampos"_s)->setText(u"GetValueResult"_s);
    // The values go into the "string" placeholders of the request in order: 42 into id, seven into
    // name. Cases that check the request box after a press rely on this order.
    control<LineView>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);
}

void PressTest::getIt_untouchedWindow_putsStructureMessageInResult()
{
    // In place before the press, because a modal box would otherwise hold the press until someone
    // answered it. Here it also proves that no box came up.
    const ModalCloser closer;
    clickGetItAndWait();

    QCOMPARE(m_window->findChild<TextArea*>(u"txtResult"_s)->value(),
             u"the XML Structure is not Correct. please verify your XML structura data."_s);
    QCOMPARE(m_window->findChild<TextArea*>(u"txtWsResponse"_s)->value(), u"waiting...\r\n"_s);
    QVERIFY(closer.seen().isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void PressTest::getIt_emptySoapAction_showsMessageBoxWithoutWaitCursor()
{
    // Only the XML is set, so the press gets past the structure check and stops at the SOAP
    // action, which is still empty.
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);
    const ModalCloser closer;
    clickGetItAndWait();

    QCOMPARE(closer.seen().size(), 1);
    const ModalCloser::Seen& box = closer.seen().first();
    QCOMPARE(box.text, RequestPath::requiredMessage);
    QCOMPARE(box.title, u"Ws Cliente"_s);
    QVERIFY(box.modal);
    // The shape was recorded while the box was up, so this covers the time when the user reads the
    // message. The next check covers the time after the press, when no override cursor may be
    // left.
    QVERIFY(box.cursorShape != int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(control<TextArea>(u"txtResult"_s)->value(), u"waiting..."_s);
}

void PressTest::getIt_againstLoopbackServer_fillsTheBoxes()
{
    LoopbackServer server;
    server.handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    // No cursor shape has the value -1, so it stands both for a pressStarted that never came and
    // for a press that set no override cursor. Either makes the comparison with WaitCursor fail.
    int cursorDuringExchange = -1;
    connect(m_window.get(), &frmMain::pressStarted, this, [&cursorDuringExchange] {
        const QCursor* cursor = QApplication::overrideCursor();
        cursorDuringExchange = cursor != nullptr ? int(cursor->shape()) : -1;
    });

    control<LineView>(u"txtUrl"_s)->setText(server.url(u"/svc"_s));
    control<LineView>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    // The answer has no element named Missing. The fields come out in the order asked for, joined
    // by a comma, with N/A for the one not found: "7,N/A".
    control<LineView>(u"txtCampos"_s)->setText(u"GetValueResult,Missing"_s);
    control<LineView>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    control<TextArea>(u"txtXmlSoap"_s)->setText(request);

    const ModalCloser closer;
    clickGetItAndWait();

    QVERIFY(closer.seen().isEmpty());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("SOAPAction"), "urn:test/GetValue");
    QCOMPARE(control<TextArea>(u"txtXmlSoap"_s)->value(),
             QString(request)
                 .replace(u"<id>string</id>"_s, u"<id>42</id>"_s)
                 .replace(u"<name>string</name>"_s, u"<name>seven</name>"_s));
    QCOMPARE(control<TextArea>(u"txtWsResponse"_s)->value(), QString::fromUtf8(answer));
    QCOMPARE(control<TextArea>(u"txtResult"_s)->value(), u"7,N/A"_s);
    QCOMPARE(cursorDuringExchange, int(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void PressTest::getIt_undoInXmlRequest_bringsBackTheTemplate()
{
    // The empty SOAP action ends the press after numbering and filling, without a server.
    auto* xml = control<TextArea>(u"txtXmlSoap"_s);
    xml->setText(request);
    control<LineView>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    const ModalCloser closer;
    clickGetItAndWait();
    const QString filled = QString(request)
                               .replace(u"<id>string</id>"_s, u"<id>42</id>"_s)
                               .replace(u"<name>string</name>"_s, u"<name>seven</name>"_s);
    QCOMPARE(xml->value(), filled);

    xml->setFocus();
    // One undo must bring back the whole template, although the press replaced two values. The
    // filling therefore has to reach the box as a single undo step.
    QTest::keyClick(xml, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(xml->value(), request);
    QTest::keyClick(xml, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(xml->value(), filled);
    // Undoes once more so that Ctrl+Y has something to redo; the redo before it was done with
    // Ctrl+Shift+Z.
    QTest::keyClick(xml, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(xml, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(xml->value(), filled);
}

void PressTest::getIt_inputDuringExchange_data()
{
    // What the user does 100 ms into an exchange whose answer comes after 600 ms.
    QTest::addColumn<int>("action");
    // Names the button for actions 2 and 3, the accessibility press and the click. It is empty for
    // 0 (Escape) and 1 (close), which act on the window itself.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("visible");
    const QString cancelled = u"Error: 1011 - The exchange was cancelled"_s;
    QTest::newRow("Escape ends the exchange at once") << 0 << QString() << cancelled << true;
    QTest::newRow("closing the window ends the exchange and closes it")
        << 1 << QString() << cancelled << false;
    QTest::newRow("an accessibility press starts no second exchange")
        << 2 << u"cmdRequest"_s << u"7"_s << true;
    QTest::newRow("another click starts no second exchange")
        << 3 << u"cmdRequest"_s << u"7"_s << true;
    // Two rows for each of the three help buttons, which with the four rows above makes ten.
    for (const QString& help : {u"btnUrl"_s, u"btnSoap"_s, u"btnXml"_s}) {
        QTest::newRow(qPrintable(u"an accessibility press of %1 opens no help window"_s.arg(help)))
            << 2 << help << u"7"_s << true;
        QTest::newRow(qPrintable(u"a click on %1 opens no help window"_s.arg(help)))
            << 3 << help << u"7"_s << true;
    }
}

void PressTest::getIt_inputDuringExchange()
{
    QFETCH(int, action);
    QFETCH(QString, target);
    QFETCH(QString, result);
    QFETCH(bool, visible);
    LoopbackServer server;
    fillIn(server, 600);
    auto* pressed = target.isEmpty() ? nullptr : control<QPushButton>(target);

    // Started before the press, but it can only fire once the event loop runs, which is while
    // clickGetItAndWait waits. At 100 ms it falls well inside the 600 ms the server takes to
    // answer.
    QTimer::singleShot(100, this, [this, action, pressed] {
        switch (action) {
        case 0:
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            break;
        case 1:
            m_window->close();
            break;
        case 2:
            // Reaches the button through its accessibility interface, without a mouse or key
            // event. Blocking input events alone would not stop this way in.
            QAccessible::queryAccessibleInterface(pressed)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            break;
        default:
            pressed->click();
            break;
        }
    });
    QElapsedTimer clock;
    clock.start();
    clickGetItAndWait();
    if (result != u"7") {
        // The answer cannot come before 600 ms, so an end within 500 ms shows that the cancelling
        // ended the press and not the server.
        QVERIFY(clock.elapsed() < 500);
    }
    QTest::qWait(300); // a delayed click would come now

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(control<TextArea>(u"txtResult"_s)->value(), result);
    // A cancelled exchange leaves the interim text in the response box; only a finished one
    // replaces it with the answer.
    QCOMPARE(control<TextArea>(u"txtWsResponse"_s)->value(),
             result == u"7" ? QString::fromUtf8(answer) : u"waiting...\r\n"_s);
    QCOMPARE(m_window->isVisible(), visible);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(otherWindowsShown(), 0);
}

void PressTest::getIt_stopsTheBoxesWrapAheadAtOnce()
{
    // The idle wrapping of a long earlier answer would share the event loop with the exchange.
    LoopbackServer server;
    fillIn(server, 200);
    auto* response = control<TextArea>(u"txtWsResponse"_s);
    // 27 characters repeated 200,000 times make 5.4 million, enough to keep the box wrapping in
    // the background for a while.
    response->setText(QString(u"<a>words and more words</a>"_s).repeated(200'000));
    // The wrapping must have begun before the press, or the later check that it has stopped would
    // prove nothing.
    QTRY_VERIFY(response->isWorkingInBackground());

    QSignalSpy ended(m_window.get(), &frmMain::pressFinished);
    control<QPushButton>(u"cmdRequest"_s)->click();
    QVERIFY(ended.isEmpty());
    // No event loop runs in this function between the click and this line, so the press itself
    // must have stopped the work, not a later event.
    QVERIFY(!response->isWorkingInBackground());
    QVERIFY(ended.wait(5000));
}

void PressTest::getIt_duringExchange_controlsTakeNoInputAndSaySo_data()
{
    // Where the focus is when the press starts (by a click that takes no focus, as an
    // assistive technology's press does).
    QTest::addColumn<QString>("focus");
    QTest::newRow("focus on Get It!!") << u"cmdRequest"_s;
    QTest::newRow("focus in a one-line box") << u"txtCriterios"_s;
    QTest::newRow("focus in the XML Request box") << u"txtXmlSoap"_s;
}

void PressTest::getIt_duringExchange_controlsTakeNoInputAndSaySo()
{
    QFETCH(QString, focus);
    LoopbackServer server;
    fillIn(server, 400);
    // A widget gets the application's focus only in an active window. Without the wait,
    // focusWidget() could still be null and the comparison below would fail.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    control<QWidget>(focus)->setFocus();
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(focus));

    QSignalSpy ended(m_window.get(), &frmMain::pressFinished);
    control<QPushButton>(u"cmdRequest"_s)->click();
    QVERIFY(ended.isEmpty());

    // Input of every kind goes nowhere, at once and once the controls show it; events other
    // than input still run.
    const QString url = control<LineView>(u"txtUrl"_s)->text();
    // Run twice: straight after the press starts, when the controls may not yet show as disabled,
    // and again once they all do. Input must be lost in both states.
    const auto tryInput = [this] {
        QTest::mouseClick(control<LineView>(u"txtUrl"_s), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), u"typed"_s);
        QTest::keyClicks(m_window.get(), u"typed"_s);
        QTest::mouseDClick(control<TextArea>(u"txtXmlSoap"_s), Qt::LeftButton);
        QTest::mouseClick(control<QCheckBox>(u"chkString"_s), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(u"btnUrl"_s), Qt::LeftButton);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QAccessible::queryAccessibleInterface(control<QCheckBox>(u"chkString"_s))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        // An assistive technology's edits of a box.
        for (const QString& box : {u"txtUrl"_s, u"txtXmlSoap"_s}) {
            QAccessibleEditableTextInterface* editable =
                QAccessible::queryAccessibleInterface(control<QWidget>(box))
                    ->editableTextInterface();
            editable->insertText(0, u"typed"_s);
            editable->replaceText(0, 1, u"typed"_s);
            editable->deleteText(0, 1);
        }
    };
    tryInput();
    bool timerRan = false;
    // Due as soon as the event loop turns. It shows that holding back input does not hold back
    // timers, which the check of timerRan confirms after the press.
    QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });

    // Every control says it takes no input, once the exchange has run a moment.
    const QStringList names{u"txtUrl"_s,        u"btnUrl"_s,    u"txtSoapAction"_s,
                            u"btnSoap"_s,       u"txtCampos"_s, u"txtCriterios"_s,
                            u"txtXmlSoap"_s,    u"btnXml"_s,    u"chkString"_s,
                            u"txtWsResponse"_s, u"txtResult"_s, u"cmdRequest"_s};
    for (const QString& name : names) {
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(control<QWidget>(name));
        // The state is read afresh at each try. The limit of 300 ms stays below the 400 ms delay
        // of the answer, so that the controls are seen while the exchange still runs.
        QTRY_VERIFY2_WITH_TIMEOUT(accessible->state().disabled, qPrintable(name), 300);
    }
    // The second round of input has to fall within the exchange as well; after its end the
    // controls would rightly accept it.
    QVERIFY(ended.isEmpty());
    tryInput();
    QVERIFY(ended.wait(5000));

    QVERIFY(timerRan);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(control<LineView>(u"txtUrl"_s)->text(), url);
    QCOMPARE(control<TextArea>(u"txtXmlSoap"_s)->value(),
             QString(request)
                 .replace(u"<id>string</id>"_s, u"<id>42</id>"_s)
                 .replace(u"<name>string</name>"_s, u"<name>seven</name>"_s));
    QVERIFY(control<QCheckBox>(u"chkString"_s)->isChecked());
    QCOMPARE(otherWindowsShown(), 0);
    QCOMPARE(control<TextArea>(u"txtResult"_s)->value(), u"7"_s);

    // Afterwards every control takes input again, and the focus is back where it was.
    for (const QString& name : names) {
        QVERIFY2(control<QWidget>(name)->isEnabled(), qPrintable(name));
    }
    // Disabling a widget that has the focus takes the focus from it, so the window has to give it
    // back after enabling the controls.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(focus));
    // Nothing typed during the wait comes afterwards.
    QTest::qWait(50);
    QCOMPARE(control<LineView>(u"txtUrl"_s)->text(), url);
}

// Supplies main() and the application object. The class is declared in a .cpp file, so the moc
// output has to be included here, after it.
QTEST_MAIN(PressTest)
#include "test_press.moc"

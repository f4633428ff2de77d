/*
 * Opens the three help windows by clicking their buttons in a real main window and checks what is
 * then on screen. Windows are found among the application's top-level widgets by object name,
 * since they have no parent to search from. Each test gets a new main window from init(), and
 * cleanup() removes the windows left open, so that the counts of the next test start from zero.
 * Where a window must be gone and not just hidden, the tests hold it in a QPointer, which turns
 * null when the widget is destroyed.
 */
#include "support/modal_closer.h"

#include <main_window/frm_main.h>
#include <resources/pictures.h>

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The help windows of that name on screen.
QList<QWidget*> shownWindows(const QString& name)
{
    // topLevelWidgets() lists hidden widgets too, so a window that is closed but not yet deleted
    // is left out by isVisible().
    QList<QWidget*> windows;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* window : all) {
        if (window->objectName() == name && window->isVisible()) {
            windows.append(window);
        }
    }
    return windows;
}

} // namespace

class HelpWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void button_opensItsWindow_data();
    void button_opensItsWindow();
    void sameButtonTwice_leavesOneWindow_data();
    void sameButtonTwice_leavesOneWindow();
    void allThree_areOpenTogether();
    void closedWindow_isCreatedAfresh();
    void closeKeys_closeTheFocusedWindowOnly_data();
    void closeKeys_closeTheFocusedWindowOnly();
    // Runs the application's event loop to its end; keep it last.
    void openHelpWindow_keepsApplicationRunning_afterMainWindowCloses();

private:
    // Needs the main window of init(); the help windows are not its children, so their own buttons
    // are not found here.
    void press(const char* button)
    {
        QTest::mouseClick(m_window->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }

    std::unique_ptr<frmMain> m_window;
};

void HelpWindowsTest::init()
{
    // Constructed before start() and gone when init() returns, so it does not act during the tests
    // themselves.
    const ModalCloser closer;
    m_window = frmMain::start();
    // A failure here makes Qt Test skip the test function, but cleanup() still runs.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The main window goes first, before the list is taken, so the list holds no pointer to it. The
// help windows have no parent and are not deleted with it, hence the closing one by one.
void HelpWindowsTest::cleanup()
{
    m_window.reset();
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* window : all) {
        window->close();
    }
    // Closing only posts the deletion, and no event loop runs here to carry it out; without this
    // the windows would live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts are compared character by character, so their spelling and spaces, such as the one
// that ends the first label, are part of the expectation. In the last row the picture reaches 48 +
// 306 = 354, 4 below the client height of 350, so its lowest lines are cut off by the window; in
// the first it ends at 24 + 78 = 102 of 113.
void HelpWindowsTest::button_opensItsWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientArea");
    QTest::addColumn<QRect>("labelGeometry");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QRect>("imageGeometry");

    QTest::newRow("btnUrl") << u"btnUrl"_s << u"frmUrl"_s << u"Ayuda: URL"_s << QSize(517, 113)
                            << QRect(0, 8, 497, 17)
                            << u"In Your IE Address bar, copy the Address of the Web Service "_s
                            << QRect(0, 24, 504, 78);
    QTest::newRow("btnSoap") << u"btnSoap"_s << u"frmSoapAction"_s << u"AYUDA: SoapAction"_s
                             << QSize(732, 191) << QRect(8, 8, 713, 25)
                             << u"IN the Method of Ws Copy And Paste de Value of SOAPAction and "
                                "Paste in the main window"_s
                             << QRect(0, 40, 732, 142);
    QTest::newRow("btnXml") << u"btnXml"_s << u"frmXMLPeticion"_s << u"AYUDA: XMLPeticion"_s
                            << QSize(739, 350) << QRect(8, 8, 713, 25)
                            << u"in the Method of Ws Copy And Paste de Value of XML Estructure "
                               "below of SOAPAction  and Paste in the main window"_s
                            << QRect(0, 48, 739, 306);
}

void HelpWindowsTest::button_opensItsWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, clientArea);
    QFETCH(QRect, labelGeometry);
    QFETCH(QString, labelText);
    QFETCH(QRect, imageGeometry);

    press(button.toLatin1().constData());

    // Counted without waiting: the window must already be shown when the click returns.
    const QList<QWidget*> shown = shownWindows(window);
    QCOMPARE(shown.size(), 1);
    QWidget* help = shown.first();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QVERIFY(help->isWindow());
    // Without a parent the window neither stays above the main window nor is destroyed with it.
    QCOMPARE(help->parentWidget(), nullptr);
    QVERIFY(!help->isModal());
    QVERIFY(m_window->isVisible());
    QCOMPARE(help->windowTitle(), caption);
    QCOMPARE(help->size(), clientArea);
    // The program's icon, as the main window has it.
    const QImage icon = help->windowIcon().pixmap(QSize(16, 16), 1.0).toImage();
    // QImage's comparison also looks at the format, so both sides are brought to the same one; the
    // ratio 1.0 above keeps a scaled screen from changing the icon's size.
    QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
             QImage(Pictures::programIcon.first()).convertToFormat(QImage::Format_ARGB32));

    auto* label = help->findChild<QLabel*>(u"Label1"_s);
    QVERIFY(label != nullptr);
    QCOMPARE(label->geometry(), labelGeometry);
    QCOMPARE(label->text(), labelText);

    // The picture is shown unscaled in a frame of its own size.
    auto* image = help->findChild<QLabel*>(u"Image1"_s);
    QVERIFY(image != nullptr);
    QCOMPARE(image->geometry(), imageGeometry);
    QCOMPARE(image->pixmap().size(), imageGeometry.size());
    QVERIFY(!image->hasScaledContents());
}

void HelpWindowsTest::sameButtonTwice_leavesOneWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");

    QTest::newRow("btnUrl") << u"btnUrl"_s << u"frmUrl"_s;
    QTest::newRow("btnSoap") << u"btnSoap"_s << u"frmSoapAction"_s;
    QTest::newRow("btnXml") << u"btnXml"_s << u"frmXMLPeticion"_s;
}

void HelpWindowsTest::sameButtonTwice_leavesOneWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, window);

    press(button.toLatin1().constData());
    const QList<QWidget*> first = shownWindows(window);
    QCOMPARE(first.size(), 1);
    // Brings the main window back to the front, as a user would before pressing the button again.
    m_window->activateWindow();
    press(button.toLatin1().constData());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Compares pointers, not just counts: the window left must be the same object, so closing the
    // first and opening another in its place would fail.
    QCOMPARE(shownWindows(window), first);
}

void HelpWindowsTest::allThree_areOpenTogether()
{
    press("btnUrl");
    press("btnSoap");
    press("btnXml");

    // All three are counted after the last click, so a button that closed or hid another's window
    // would show up here.
    QCOMPARE(shownWindows(u"frmUrl"_s).size(), 1);
    QCOMPARE(shownWindows(u"frmSoapAction"_s).size(), 1);
    QCOMPARE(shownWindows(u"frmXMLPeticion"_s).size(), 1);
    QVERIFY(m_window->isVisible());
}

void HelpWindowsTest::closedWindow_isCreatedAfresh()
{
    press("btnSoap");
    // value(0) gives null for an empty list, which the next line reports as a failure; first()
    // would need an element.
    QPointer<QWidget> first = shownWindows(u"frmSoapAction"_s).value(0);
    QVERIFY(!first.isNull());
    first->close();
    // Retries while running the event loop, which is what carries out the posted deletion.
    QTRY_VERIFY(first.isNull()); // a closed help window is gone

    press("btnSoap");
    const QList<QWidget*> again = shownWindows(u"frmSoapAction"_s);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first()->windowTitle(), u"AYUDA: SoapAction"_s);
}

// Three windows by two keys. Qt Test checks the type of each value against its column, hence the
// int() around the keys and the two constants of type Qt::KeyboardModifiers.
void HelpWindowsTest::closeKeys_closeTheFocusedWindowOnly_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const auto none = Qt::KeyboardModifiers();
    const auto control = Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Escape, frmUrl") << u"btnUrl"_s << u"frmUrl"_s << int(Qt::Key_Escape) << none;
    QTest::newRow("Ctrl+W, frmUrl") << u"btnUrl"_s << u"frmUrl"_s << int(Qt::Key_W) << control;
    QTest::newRow("Escape, frmSoapAction")
        << u"btnSoap"_s << u"frmSoapAction"_s << int(Qt::Key_Escape) << none;
    QTest::newRow("Ctrl+W, frmSoapAction")
        << u"btnSoap"_s << u"frmSoapAction"_s << int(Qt::Key_W) << control;
    QTest::newRow("Escape, frmXMLPeticion")
        << u"btnXml"_s << u"frmXMLPeticion"_s << int(Qt::Key_Escape) << none;
    QTest::newRow("Ctrl+W, frmXMLPeticion")
        << u"btnXml"_s << u"frmXMLPeticion"_s << int(Qt::Key_W) << control;
}

void HelpWindowsTest::closeKeys_closeTheFocusedWindowOnly()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    // Another help window stays open beside the one closed.
    const char* other = button == u"btnUrl"_s ? "btnSoap" : "btnUrl";
    press(other);
    // Pressed second, so the window under test opens over the other one. In the btnXml rows, for
    // example, frmUrl opens first and must still be there after frmXMLPeticion has closed.
    press(button.toLatin1().constData());
    QPointer<QWidget> help = shownWindows(window).value(0);
    QVERIFY(!help.isNull());
    help->activateWindow();
    // Shortcuts reach only the active window, so the key must wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(help));

    QTest::keyClick(help, Qt::Key(key), modifiers);

    QTRY_VERIFY(help.isNull()); // closed and gone
    // Mirrors the choice of other above: frmSoapAction for the btnUrl rows, frmUrl for the rest.
    QCOMPARE(shownWindows(button == u"btnUrl"_s ? u"frmSoapAction"_s : u"frmUrl"_s).size(), 1);
    QVERIFY(m_window->isVisible());
}

void HelpWindowsTest::openHelpWindow_keepsApplicationRunning_afterMainWindowCloses()
{
    // The precondition of the test: with this off, closing windows would not end the application
    // at all, and the run below would prove nothing.
    QVERIFY(QApplication::quitOnLastWindowClosed());
    press("btnUrl");
    QPointer<QWidget> help = shownWindows(u"frmUrl"_s).value(0);
    QVERIFY(!help.isNull());

    // Set only from inside the running loop: if closing the main window ended it, exec() would
    // return before the 200 ms are over and both would stay false.
    bool runningAfterMainClosed = false;
    bool helpShownAfterMainClosed = false;
    // Queued, so that the main window closes once exec() is running and not before.
    QTimer::singleShot(0, m_window.get(), [this] { m_window->close(); });
    QTimer::singleShot(200, [&] {
        runningAfterMainClosed = true;
        helpShownAfterMainClosed = !help.isNull() && help->isVisible();
        if (!help.isNull()) {
            // Closes the last visible window, which ends the loop with status 0.
            help->close();
        }
    });
    // Ends a loop that would otherwise hang the test; the status 2 then fails the comparison with
    // 0 below.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(2); }); // the program failed to end

    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(runningAfterMainClosed);
    QVERIFY(helpShownAfterMainClosed);
    QVERIFY(!m_window->isVisible());
}

// Makes a QApplication, which the widgets and exec() need.
QTEST_MAIN(HelpWindowsTest)
#include "test_help_windows.moc"

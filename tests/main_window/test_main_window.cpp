/*
 * Checks the main window as a user meets it: the greeting before it, its icon, the place and
 * content of its controls, the fonts that captions and line boxes get, the focus order and what
 * Return presses. QtTest calls init before each row of a test and cleanup after it, so a test
 * starts with the window the fixture keeps in m_window. Tests that need another font or icon theme
 * build a frmMain of their own while that setting is in force. A _data function fills the table
 * that its namesake fetches by column name, and controls are found by object name.
 */
#include "support/main_window_fixture.h"
#include "support/modal_closer.h"

#include <main_window/frm_main.h>
#include <resources/pictures.h>
#include <textview/line_view.h>
#include <windowing/picture_button.h>
#include <windowing/text_area.h>
#include <windowing/window_builder.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a control shows as text: a label's or box's text, a button's or check box's caption.
QString contentOf(QWidget* control)
{
    // qobject_cast gives null for a control of another class, so the first match decides. The
    // check box and the picture buttons both end in the QAbstractButton branch.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* box = qobject_cast<LineView*>(control)) {
        return box->text();
    }
    if (auto* area = qobject_cast<TextArea*>(control)) {
        return area->value();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    // QString's == counts a null string and an empty one as equal, so this also matches a row
    // whose content is empty.
    return {};
}

// The control of window that widget belongs to (a box's inner editor belongs to the box).
QWidget* controlOf(QWidget* window, QWidget* widget)
{
    // The climb stops at the direct child of window. Started from window itself or from a widget
    // outside it, it runs past the top and gives null, so a caller that reads the result's name
    // needs a widget below window.
    while (widget != nullptr && widget->parentWidget() != window) {
        widget = widget->parentWidget();
    }
    return widget;
}

// Whether control shows its whole caption in its place at its own font: a label's text wrapped
// at blanks, a check box's or button's caption beside its indicator or inside its face as Qt
// measures them.
bool showsWholeCaption(QWidget* control)
{
    const QRectF place(QPointF(0, 0), control->size());
    const QFontMetricsF metrics(control->font());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // The width is the label's and the height as good as unlimited, so the result tells how
        // high the wrapped text becomes. The width is compared as well, because a single word
        // wider than the label has no blank to wrap at and sticks out. lblInputValues, 57 by 33
        // pixels, may take two lines as long as both fit in the 33.
        const QRectF needed =
            metrics.boundingRect(QRectF(0, 0, place.width(), 1e6),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
        return needed.width() <= place.width() && needed.height() <= place.height();
    }
    // The height is held against the font's line alone, since the size hint may also count the
    // indicator. The check box has only 17 pixels of height in the window's table.
    if (qobject_cast<QCheckBox*>(control) != nullptr) {
        return control->sizeHint().width() <= place.width() && metrics.height() <= place.height();
    }
    // What is left here is a push button, whose size hint counts the frame and margins around the
    // caption too.
    return control->sizeHint().width() <= place.width() &&
           control->sizeHint().height() <= place.height();
}

// The controls of window that show a caption: labels, the check box, buttons with a caption.
QList<QWidget*> captionsOf(QWidget* window)
{
    QList<QWidget*> captions;
    // Direct children only: a text box has widgets of its own, such as the labels and buttons of
    // its find bar, and these are not controls of the window.
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* button = qobject_cast<QAbstractButton*>(control);
        // Picture buttons have no caption text and drop out here.
        if ((label != nullptr && !label->text().isEmpty()) ||
            (button != nullptr && !button->text().isEmpty())) {
            captions.append(control);
        }
    }
    return captions;
}

} // namespace

// QObject has to be the first base for moc. QtTest finds the tests as private slots and runs them
// in the order declared, treating init, cleanup and the _data functions apart. The fixture is a
// second, private base that lends m_window and control to the tests.
class MainWindowTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void start_greetsBeforeShowingTheWindow();
    void window_hasCaptionAndClientArea();
    void windowIcon_fromTheThemeOrBuiltIn_data();
    void windowIcon_fromTheThemeOrBuiltIn();
    void programIcon_builtInAtEachSizeAndSharp_data();
    void programIcon_builtInAtEachSizeAndSharp();
    void controls_initialState_data();
    void controls_initialState();
    void captions_shareTheLargestSizeThatFits_data();
    void captions_shareTheLargestSizeThatFits();
    void lineBoxes_showTheirLineWhole_data();
    void lineBoxes_showTheirLineWhole();
    void focus_startsOnGetItAndFollowsTheTable_data();
    void focus_startsOnGetItAndFollowsTheTable();
    void returnKey_pressesTheFocusedButtonOnly_data();
    void returnKey_pressesTheFocusedButtonOnly();
    void lineBox_megabyteText_readsBackWhole();
};

void MainWindowTest::init()
{
    // A new window for each row keeps focus, typed text and clicks of one row away from the next.
    openWindow();
}

void MainWindowTest::cleanup()
{
    closeWindow();
}

void MainWindowTest::start_greetsBeforeShowingTheWindow()
{
    // This has to go before start, or it would count among the other visible windows, which must
    // be 0. From here on m_window is empty, also when cleanup calls closeWindow.
    m_window.reset(); // the fixture's window
    // The closer must be in place before start runs: by the time start returns, the greeting has
    // been seen, and the checks below read what the closer noted of it.
    const ModalCloser closer;
    const std::unique_ptr<frmMain> window = frmMain::start();

    QCOMPARE(closer.seen().size(), 1);
    const ModalCloser::Seen& greeting = closer.seen().first();
    QCOMPARE(greeting.text, u"Have a nice Day, Talven Mirosk From Mexico."_s);
    QCOMPARE(greeting.title, u"Ws Cliente"_s);
    QCOMPARE(greeting.buttons.size(), 1);
    // The platform may mark a shortcut letter in a standard button's caption, as in &OK, so the
    // mark is taken out before the compare.
    QCOMPARE(QString(greeting.buttons.first()).remove(u'&'), u"OK"_s);
    QVERIFY(greeting.modal);
    QCOMPARE(greeting.otherWindowsVisible, 0);
    QVERIFY(window->isVisible());
}

void MainWindowTest::window_hasCaptionAndClientArea()
{
    QCOMPARE(m_window->windowTitle(), u"Ws Cliente"_s);
    // size leaves out the frame the window manager adds, so this is the client area.
    QCOMPARE(m_window->size(), QSize(938, 721));
    QVERIFY(m_window->isWindow());
}

void MainWindowTest::windowIcon_fromTheThemeOrBuiltIn_data()
{
    QTest::addColumn<bool>("inTheme");

    QTest::newRow("the icon theme has it: the theme's") << true;
    QTest::newRow("the icon theme lacks it: the built-in picture") << false;
}

void MainWindowTest::windowIcon_fromTheThemeOrBuiltIn()
{
    QFETCH(bool, inTheme);

    // An icon theme of its own, holding the program's icon as a plain red square or nothing.
    const QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QDir theme(themes.filePath(u"hicolor"_s));
    QVERIFY(theme.mkpath(u"16x16/apps"_s));
    QFile index(theme.filePath(u"index.theme"_s));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // Qt learns from index.theme which folders a theme has and what size each holds. A Fixed
    // folder of size 16 fits the request for 16 pixels below without scaling.
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n"
                "[16x16/apps]\nSize=16\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    if (inTheme) {
        // The file's base name is the icon name the window has to ask the theme for. In the other
        // row the theme is valid but has no such file, which leads to the built-in picture.
        QVERIFY(red.save(theme.filePath(u"16x16/apps/net.wscliente.WsCliente.png"_s)));
    }
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    // Search paths and theme name belong to the whole process. No check stands between here and
    // the two calls that put them back, because a failing check returns at once and would leave
    // this theme to later tests.
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"hicolor"_s);
    // The fixture's window was built before this theme was set, so a second one is needed.
    frmMain window;
    // The picture is taken while the theme is still set, as a theme icon may be looked up only
    // when it is drawn. The ratio 1.0 asks for exactly 16 by 16 pixels at whatever scale factor
    // the suite runs.
    const QImage shown = window.windowIcon().pixmap(QSize(16, 16), 1.0).toImage();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);

    // The first built-in picture is the 16 pixel one, as the table of the next test shows.
    const QImage expected = inTheme ? red : QImage(Pictures::programIcon.first());
    // Both sides are brought to one format, so the compare is about pixels and not about how each
    // image stores them.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
             expected.convertToFormat(QImage::Format_ARGB32));
}

void MainWindowTest::programIcon_builtInAtEachSizeAndSharp_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("size");

    const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    // The loop pairs the two lists by index, so they must be equally long and in the same order.
    // On a mismatch the check returns before an index can run past the end of programIcon.
    QCOMPARE(Pictures::programIcon.size(), sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QTest::addRow("%d px", sizes[i]) << Pictures::programIcon[i] << sizes[i];
    }
}

void MainWindowTest::programIcon_builtInAtEachSizeAndSharp()
{
    QFETCH(QString, picture);
    QFETCH(int, size);

    const QImage icon = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    // A picture that cannot be loaded gives a null image of size 0 by 0 and fails here, before its
    // pixels are read.
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(m_window->windowIcon().availableSizes().contains(QSize(size, size)));
    // Sharp: its edges lie on whole pixels, so hardly any pixel is only partly covered (the
    // round help sign drawn at 16 pixels had a quarter of them so).
    int partly = 0;
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int alpha = qAlpha(icon.pixel(x, y));
            // Alpha 0 is an empty pixel and 255 a full one; the values between belong to edges
            // that cross a pixel.
            partly += alpha > 0 && alpha < 255 ? 1 : 0;
            opaque += alpha == 255 ? 1 : 0;
        }
    }
    // At most one pixel in twenty: of the 256 pixels at size 16, 12 may be partly covered (12 * 20
    // = 240), while 13 are too many (260).
    QVERIFY2(partly * 20 <= size * size, qPrintable(u"%1 pixels partly covered"_s.arg(partly)));
    // At least half of the picture must be opaque, or an almost empty one would pass as sharp.
    QVERIFY(opaque * 2 >= size * size);
}

void MainWindowTest::controls_initialState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("checked");

    // The name serves twice, as the row's tag in the test output and as the object name to look
    // up. checked matters for the check box alone, so the other rows leave it at false.
    auto row = [](const char* name, const char* className, QRect geometry, const QString& content,
                  bool checked = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                            << geometry << content << checked;
    };
    row("Label1", "QLabel", {16, 8, 625, 25},
        u"This App can test a Web services and get the response quickly "_s);
    row("lblUrl", "QLabel", {8, 80, 57, 25}, u"URL Ws:"_s);
    row("txtUrl", "LineView", {96, 72, 785, 25}, u"THE WEB SERVICE ADDRESS"_s);
    row("btnUrl", "PictureButton", {888, 64, 41, 41}, {});
    row("lblSoap", "QLabel", {8, 112, 73, 25}, u"Soap Action"_s);
    row("txtSoapAction", "LineView", {96, 112, 785, 25}, {});
    row("btnSoap", "PictureButton", {888, 104, 41, 41}, {});
    row("lblFieldsSearch", "QLabel", {8, 144, 65, 25}, u"Fields to search"_s);
    row("txtCampos", "LineView", {96, 144, 785, 25},
        u"field1,field2,..etc..etc . REMOVE THIS VALUES FOR YOUR VALUES"_s);
    row("lblInputValues", "QLabel", {8, 176, 57, 33}, u"Input Values"_s);
    row("txtCriterios", "LineView", {96, 176, 785, 25},
        u"value1,value2,etc,etc.. tc . REMOVE THIS VALUES FOR YOUR VALUES"_s);
    row("lblXmlRequest", "QLabel", {8, 216, 89, 25}, u"XML Request"_s);
    row("txtXmlSoap", "TextArea", {96, 208, 785, 169}, {});
    row("btnXml", "PictureButton", {888, 208, 41, 41}, {});
    row("chkString", "QCheckBox", {8, 256, 89, 17}, u"String Inputs?"_s, true);
    row("lblWsResponse", "QLabel", {8, 392, 81, 25}, u"XML response"_s);
    // The line break has to come back from value as CR LF, exactly as written here.
    row("txtWsResponse", "TextArea", {96, 384, 785, 169}, u"waiting...\r\n"_s);
    row("lblResult", "QLabel", {16, 584, 73, 25}, u"Result:"_s);
    row("txtResult", "TextArea", {96, 568, 785, 57}, u"waiting..."_s);
    row("cmdRequest", "QPushButton", {96, 632, 153, 49}, u"Get It!!"_s);
    row("cmdReadWsdl", "QPushButton", {264, 632, 153, 49}, u"Read WSDL..."_s);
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
    // The exact class is compared: a qobject_cast to QPushButton would also accept a
    // PictureButton.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    QCOMPARE(contentOf(widget), content);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QCOMPARE(box->isChecked(), checked);
    }
    if (auto* button = qobject_cast<PictureButton*>(widget)) {
        // The size is in device-independent pixels, so it holds at each scale factor. Inside the
        // button's 41 by 41 it leaves 4 pixels of width and 6 of height.
        QCOMPARE(button->currentPicture().deviceIndependentSize().toSize(), QSize(37, 35));
    }
}

void MainWindowTest::captions_shareTheLargestSizeThatFits_data()
{
    QTest::addColumn<qreal>("systemSize"); // 0: as the system has it

    QTest::newRow("the system's font") << 0.0;
    QTest::newRow("a 16 pt system font") << 16.0;
    QTest::newRow("a 24 pt system font") << 24.0;
}

void MainWindowTest::captions_shareTheLargestSizeThatFits()
{
    QFETCH(qreal, systemSize);

    const QFont systemFont = QApplication::font();
    if (systemSize > 0) {
        QFont font = systemFont;
        font.setPointSizeF(systemSize);
        QApplication::setFont(font);
    }
    frmMain window;
    // The system's font is put back before the first check, so a failure cannot hand the changed
    // font on to later tests.
    QApplication::setFont(systemFont);

    const QList<QWidget*> captions = captionsOf(&window);
    QCOMPARE(captions.size(), 11); // 8 labels, the check box, Get It!! and Read WSDL...
    // The first caption sets the size the others are compared with; the count above has made sure
    // that there is one.
    const qreal size = captions.first()->font().pointSizeF();
    for (QWidget* caption : captions) {
        QCOMPARE(caption->font().pointSizeF(), size);
        QVERIFY2(showsWholeCaption(caption), qPrintable(caption->objectName()));
    }
    // Never smaller than needed: a quarter point more and one of them would not fit.
    bool allFitLarger = true;
    // One caption that no longer fits is enough. If the shared size were 9 points, each would be
    // tried at 9.25, and the flag turns false at the first that sticks out. The window is this
    // test's own, so the larger fonts need no undoing.
    for (QWidget* caption : captions) {
        QFont larger = caption->font();
        larger.setPointSizeF(size + 0.25);
        caption->setFont(larger);
        allFitLarger = allFitLarger && showsWholeCaption(caption);
    }
    QVERIFY(!allFitLarger);
}

void MainWindowTest::lineBoxes_showTheirLineWhole_data()
{
    QTest::addColumn<qreal>("systemSize");
    // The suite runs again at scale factors 1.5 and 2.
    QTest::newRow("a 10 pt system font") << 10.0;
    QTest::newRow("a 16 pt system font") << 16.0;
    QTest::newRow("a 24 pt system font") << 24.0;
}

void MainWindowTest::lineBoxes_showTheirLineWhole()
{
    QFETCH(qreal, systemSize);
    const QFont systemFont = QApplication::font();
    QFont font = systemFont;
    font.setPointSizeF(systemSize);
    QApplication::setFont(font);
    // The system's font comes back after the window: boxes that follow it would change with it.
    const auto restore = qScopeGuard([&systemFont] { QApplication::setFont(systemFont); });
    frmMain window;
    window.show();
    // The caret's rectangles and the viewport are measured below on a window that is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int boxes = 0;
    for (const ControlRow& row : frmMain::table().controls) {
        // The rows come from the window's own table, so a line box added there is tested too, once
        // the count at the end is raised.
        if (row.kind != ControlKind::LineView) {
            continue;
        }
        auto* box = window.findChild<LineView*>(row.name);
        QVERIFY(box != nullptr);
        ++boxes;
        // The place and size of the window's table, and the line inside the contents.
        QCOMPARE(box->geometry(), row.place.toPixels());
        box->setText(u"field1,field2"_s);
        // The caret before the first character and after the last, positions 0 and 13 for this
        // text, together span the whole line.
        const QRect line = box->cursorRect(0).united(box->cursorRect(box->text().size()));
        QVERIFY2(box->viewport()->rect().contains(line),
                 qPrintable(u"%1: line %2+%3 in %4"_s.arg(row.name)
                                .arg(line.top())
                                .arg(line.height())
                                .arg(box->viewport()->height())));
        // The font gives way only where it must.
        QVERIFY(box->font().pointSizeF() <= systemSize);
        // The lower bound is 6 points in each of the three rows: min(10, 10) - 4, min(16, 10) - 4
        // and min(24, 10) - 4.
        QVERIFY(box->font().pointSizeF() >= std::min(systemSize, 10.0) - 4);
    }
    // Without the count, a table with no line box would pass with nothing tested.
    QCOMPARE(boxes, 4);
}

void MainWindowTest::focus_startsOnGetItAndFollowsTheTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("forward");

    QTest::newRow("Tab: the table's order") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Tab: the reverse order")
        << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, two different key events,
    // so each has a row.
    QTest::newRow("Tab with Shift held: the reverse order")
        << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

void MainWindowTest::focus_startsOnGetItAndFollowsTheTable()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, forward);

    m_window->activateWindow();
    // Without an active window there is no focus widget to start from.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // The whole cycle, back to where it started.
    QStringList order{u"cmdRequest"_s,  u"txtWsResponse"_s, u"txtResult"_s,    u"txtXmlSoap"_s,
                      u"txtUrl"_s,      u"txtSoapAction"_s, u"txtCriterios"_s, u"btnUrl"_s,
                      u"btnSoap"_s,     u"btnXml"_s,        u"chkString"_s,    u"txtCampos"_s,
                      u"cmdReadWsdl"_s, u"cmdRequest"_s};
    // The cycle begins and ends with cmdRequest, so the reversed list still starts there and goes
    // to cmdReadWsdl next.
    if (!forward) {
        std::reverse(order.begin(), order.end());
    }
    QStringList visited;
    // The control is noted before the key is sent, so the first entry is where the focus stood
    // when the window opened. The 14 entries cover 13 controls, with cmdRequest at both ends.
    for (qsizetype i = 0; i < order.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        visited.append(controlOf(m_window.get(), focused)->objectName());
        QTest::keyClick(focused, Qt::Key(key), modifiers);
    }
    QCOMPARE(visited, order);
}

void MainWindowTest::returnKey_pressesTheFocusedButtonOnly_data()
{
    QTest::addColumn<QString>("focus"); // empty: where the focus is when the window opens
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("pressed"); // empty: no button

    const auto none = Qt::KeyboardModifiers();
    const auto keypad = Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Return as the window opens: Get It!!")
        << QString() << int(Qt::Key_Return) << none << u"cmdRequest"_s;
    QTest::newRow("Enter on Get It!!")
        << u"cmdRequest"_s << int(Qt::Key_Enter) << none << u"cmdRequest"_s;
    QTest::newRow("keypad Enter on Get It!!")
        << u"cmdRequest"_s << int(Qt::Key_Enter) << keypad << u"cmdRequest"_s;
    QTest::newRow("Return on a help button")
        << u"btnUrl"_s << int(Qt::Key_Return) << none << u"btnUrl"_s;
    QTest::newRow("keypad Enter on a help button")
        << u"btnXml"_s << int(Qt::Key_Enter) << keypad << u"btnXml"_s;
    QTest::newRow("Return on Read WSDL...")
        << u"cmdReadWsdl"_s << int(Qt::Key_Return) << none << u"cmdReadWsdl"_s;
    // In this row and the next two the key must reach no button at all, not even Get It!!, which
    // has the focus when the window opens.
    QTest::newRow("Return in a one-line box: no default button")
        << u"txtUrl"_s << int(Qt::Key_Return) << none << QString();
    QTest::newRow("keypad Enter in a one-line box: no default button")
        << u"txtCriterios"_s << int(Qt::Key_Enter) << keypad << QString();
    QTest::newRow("Return on the check box: no default button")
        << u"chkString"_s << int(Qt::Key_Return) << none << QString();
}

void MainWindowTest::returnKey_pressesTheFocusedButtonOnly()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, pressed);

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (!focus.isEmpty()) {
        control<QWidget>(focus)->setFocus();
    }
    QHash<QString, int> clicks;
    const QList<QPushButton*> buttons =
        m_window->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    // Get It!!, Read WSDL... and the three help buttons, which are QPushButtons as well. A button
    // missing from this list could be pressed unnoticed.
    QCOMPARE(buttons.size(), 5);
    for (QPushButton* button : buttons) {
        // A count starts at 0 with a button's first press, so a double press shows as 2 and an
        // untouched button stays out of the hash.
        connect(button, &QPushButton::clicked, this,
                [&clicks, button] { ++clicks[button->objectName()]; });
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    QHash<QString, int> expected;
    if (!pressed.isEmpty()) {
        expected.insert(pressed, 1);
    }
    // Comparing the whole hash also catches a second button pressed along with the right one.
    QCOMPARE(clicks, expected);
    const QString result = control<TextArea>(u"txtResult"_s)->value();
    // Both sides are truth values, so this checks two things: Get It!! replaces the starting text
    // of txtResult, and the other rows leave it alone.
    QCOMPARE(result != u"waiting..."_s, pressed == u"cmdRequest"_s);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // The fixture's window is left for cleanup to close.
        if (window != m_window.get()) {
            window->close(); // the help window a help button opened
        }
    }
}

void MainWindowTest::lineBox_megabyteText_readsBackWhole()
{
    QString text(1024 * 1024, u'x');
    // Different characters at the two ends show a text that was cut or shifted, which a run of
    // equal letters would hide.
    text[0] = u'<';
    text[text.size() - 1] = u'>';
    auto* box = control<LineView>(u"txtUrl"_s);
    box->setText(text);
    // The length, 1048576 characters, is compared first, so a cut text fails on two numbers.
    QCOMPARE(box->text().size(), text.size());
    QCOMPARE(m_window->txtUrl(), text);
}

// Makes the main function with a QApplication. The moc file is included below it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"

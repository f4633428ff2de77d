/*
 * Checks the building blocks of the program's windows by driving real widgets and reading back
 * what they hold or draw. Most tests take their rows from a data slot, build the widget, act on it
 * with keys or setters, and compare the outcome. The caption test is the most involved: it changes
 * the application's font while a window is built from a table in twips, then measures the labels
 * that result. The placement test needs no widget, as it passes rectangles to a function and
 * compares a point.
 */
#include "support/modal_closer.h"
#include "support/set_text_rows.h"

#include <windowing/message_box.h>
#include <windowing/picture_button.h>
#include <windowing/place_beside.h>
#include <windowing/text_area.h>
#include <windowing/window_builder.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Whether label shows its whole text, wrapped at blanks, at its own font and place.
bool showsWhole(const QLabel* label)
{
    // Measures the text in a box as wide as the label and practically without limit in height, so
    // wrapping decides the height needed. A single word wider than the label cannot be wrapped; it
    // makes the needed width too large and the answer false.
    const QRectF needed =
        QFontMetricsF(label->font())
            .boundingRect(QRectF(QPointF(0, 0), QSizeF(label->width(), 1e6)),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
    return needed.width() <= label->width() && needed.height() <= label->height();
}

} // namespace

// Slots ending in _data supply rows to the slot of the same name; the message box test has none
// and runs once.
class WindowingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textArea_setText_readsBackTheSame_data();
    void textArea_setText_readsBackTheSame();
    void textArea_userEdits_readBackWithCrLf_data();
    void textArea_userEdits_readBackWithCrLf();
    void textArea_tab_movesFocusOn_data();
    void textArea_tab_movesFocusOn();
    void captions_shareTheLargestSizeThatFits_data();
    void captions_shareTheLargestSizeThatFits();
    void messageBox_isModalWithOneOkAndTheTitle();
    void placeBeside_withinTheScreen_data();
    void placeBeside_withinTheScreen();
    void pictureButton_showsThePictureOfItsState_data();
    void pictureButton_showsThePictureOfItsState();
};

void WindowingTest::textArea_setText_readsBackTheSame_data()
{
    // The rows come from a shared helper and must supply the column "text" that the test fetches.
    addSetTextRows();
}

void WindowingTest::textArea_setText_readsBackTheSame()
{
    QFETCH(QString, text);

    TextArea area;
    area.resize(785, 169);
    area.show();
    area.setText(text);
    QCOMPARE(area.value(), text);
    // A second setText must replace the first text and not add to it.
    area.setText(u"replaced"_s);
    QCOMPARE(area.value(), u"replaced"_s);
}

void WindowingTest::textArea_userEdits_readBackWithCrLf_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed"); // "\n" stands for the Enter key
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed into empty") << QString() << u"ab\ncd"_s << u"ab\r\ncd"_s;
    QTest::newRow("appended after a CR LF text")
        << u"one\r\ntwo"_s << u"\nthree"_s << u"one\r\ntwo\r\nthree"_s;
    // One typed character is enough to turn the earlier lone LF into CR LF as well, whereas a text
    // that is set and left alone reads back unchanged.
    QTest::newRow("appended after a lone LF text") << u"one\ntwo"_s << u"!"_s << u"one\r\ntwo!"_s;
}

void WindowingTest::textArea_userEdits_readBackWithCrLf()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    TextArea area;
    area.resize(785, 169);
    area.show();
    area.setText(initial);
    area.setFocus();
    QWidget* editor = focusTarget(&area);
    // Ctrl+End puts the cursor behind the initial text, so what is typed is appended.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    const QStringList lines = typed.split(u'\n');
    // Return goes between the pieces, not after the last. "\nthree" splits into an empty piece and
    // "three": nothing is typed, then Return, then "three".
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTest::keyClicks(editor, lines[i]);
    }
    QCOMPARE(area.value(), expected);
}

void WindowingTest::textArea_tab_movesFocusOn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("reached");

    QTest::newRow("Tab: the next control")
        << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << u"next"_s;
    // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so both are given.
    QTest::newRow("Shift+Tab: the previous control")
        << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"previous"_s;
}

void WindowingTest::textArea_tab_movesFocusOn()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, reached);

    QWidget window;
    auto* previous = new QLineEdit(&window);
    previous->setObjectName(u"previous"_s);
    auto* area = new TextArea(&window);
    auto* next = new QLineEdit(&window);
    next->setObjectName(u"next"_s);
    QWidget::setTabOrder(previous, area);
    QWidget::setTabOrder(area, next);
    window.show();
    window.activateWindow();
    // Focus moves as expected only in an active window, so this wait must come before setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    area->setFocus();
    QCOMPARE(QApplication::focusWidget(), area);
    QTest::keyClick(area, Qt::Key(key), modifiers);
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), reached);
    // The key must move the focus and leave no tab character in the text.
    QCOMPARE(area->value(), QString());
}

void WindowingTest::captions_shareTheLargestSizeThatFits_data()
{
    QTest::addColumn<QStringList>("captions");
    // Each label's place: its width in widths of its caption on one line at the system's size,
    // its height in lines.
    QTest::addColumn<QList<QSizeF>>("places");
    QTest::addColumn<bool>("systemSize");

    QTest::newRow("all fit: the system's size")
        << QStringList{u"URL Ws:"_s, u"Result:"_s} << QList<QSizeF>{{1.2, 1.5}, {2, 1.5}} << true;
    // At 0.8 of its width "Soap Action" would have to wrap, and 1.5 lines leave no room for a
    // second one. "Result:" has room to spare but must shrink along with it.
    QTest::newRow("one too narrow: all in the size that fits it")
        << QStringList{u"Soap Action"_s, u"Result:"_s, u"XML response"_s}
        << QList<QSizeF>{{0.8, 1.5}, {2, 1.5}, {1.1, 1.5}} << false;
    QTest::newRow("too narrow but two lines high: wrapped at the system's size")
        << QStringList{u"Fields to search"_s, u"Result:"_s} << QList<QSizeF>{{0.75, 2.5}, {2, 1.5}}
        << true;
    // The same caption and width as in the row above, but 1.2 lines high instead of 2.5, so
    // wrapping no longer helps.
    QTest::newRow("too narrow and one line high: smaller")
        << QStringList{u"Fields to search"_s, u"Result:"_s} << QList<QSizeF>{{0.75, 1.2}, {2, 1.5}}
        << false;
    // Wide enough at 1.5, but 0.7 of a line is too low even for one line of text.
    QTest::newRow("too low: smaller")
        << QStringList{u"Input Values"_s} << QList<QSizeF>{{1.5, 0.7}} << false;
}

void WindowingTest::captions_shareTheLargestSizeThatFits()
{
    QFETCH(QStringList, captions);
    QFETCH(QList<QSizeF>, places);
    QFETCH(bool, systemSize);

    const QFont systemFont = QApplication::font();
    QFont large = systemFont;
    large.setPointSizeF(16);
    // The window is built under a known font of 16 points, so the places, given in widths and
    // lines of that font, mean the same on any system.
    QApplication::setFont(large);
    const QFontMetricsF metrics(large);
    WindowTable table;
    table.name = u"frmTest"_s;
    table.clientArea = {12000, 9000};
    for (qsizetype i = 0; i < captions.size(); ++i) {
        // Rounded up to whole pixels, so a place is not narrower than its row says; the table
        // wants twips, hence the factor below.
        const int width = qCeil(metrics.horizontalAdvance(captions[i]) * places[i].width());
        const int height = qCeil(metrics.lineSpacing() * places[i].height());
        table.controls.append(Control::label(
            u"Label%1"_s.arg(i),
            {0, int(i) * 1500, width * Twips::perPixel, height * Twips::perPixel}, captions[i], 0));
    }
    QWidget window;
    buildWindow(window, table);
    // Put back before the first check, because a failing check returns at once and would leave the
    // large font to the tests that follow.
    QApplication::setFont(systemFont);

    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    QCOMPARE(labels.size(), captions.size());
    const qreal size = labels.first()->font().pointSizeF();
    for (const QLabel* label : labels) {
        QCOMPARE(label->font().pointSizeF(), size);
        QVERIFY2(showsWhole(label), qPrintable(label->text()));
    }
    if (systemSize) {
        QCOMPARE(size, 16.0);
        return;
    }
    QVERIFY(size < 16);
    // Never smaller than needed: a quarter point more and one of them would not fit.
    bool allFitLarger = true;
    // If the labels share 12.5 points, for example, they are tried at 12.75. One that no longer
    // shows its whole text is enough to prove the size was the largest possible, to within a
    // quarter point.
    for (QLabel* label : labels) {
        QFont larger = label->font();
        larger.setPointSizeF(size + 0.25);
        label->setFont(larger);
        allFitLarger = allFitLarger && showsWhole(label);
    }
    QVERIFY(!allFitLarger);
}

void WindowingTest::messageBox_isModalWithOneOkAndTheTitle()
{
    // Must exist before messageBox is called; what it has seen is read after that call returns.
    const ModalCloser closer;
    messageBox(u"Error: Please, review the values of: URL, Soap Action, XML"_s);

    QCOMPARE(closer.seen().size(), 1);
    const ModalCloser::Seen& box = closer.seen().first();
    QCOMPARE(box.title, u"Ws Cliente"_s);
    QCOMPARE(box.text, u"Error: Please, review the values of: URL, Soap Action, XML"_s);
    QVERIFY(box.modal);
    QCOMPARE(box.buttons.size(), 1);
}

void WindowingTest::placeBeside_withinTheScreen_data()
{
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    // In the first row the opener ends at 100 + 938 = 1038, and 1038 + 640 = 1678 is still within
    // 1920, so the window goes there.
    const QSize window(640, 560);
    // A screen of 1920 x 1050 at (0, 30).
    QTest::newRow("room on the right") << QRect(100, 100, 938, 721) << window << QPoint(1038, 100);
    // The opener ends at 1838, leaving 82 on the right; on the left 900 - 640 = 260.
    QTest::newRow("room on the left only")
        << QRect(900, 100, 938, 721) << window << QPoint(260, 100);
    // 400 are free on the left and 320 on the right. The left wins, and 400 - 640 = -240 is moved
    // in to 0.
    QTest::newRow("room on neither side: the larger side, moved in")
        << QRect(400, 100, 1200, 721) << window << QPoint(0, 100);
    // 100 are free on the left and 620 on the right; 1300 + 640 would end at 1940, so the window
    // moves back by 20 to 1280.
    QTest::newRow("room on neither side, more on the right")
        << QRect(100, 100, 1200, 721) << window << QPoint(1280, 100);
    // The screen ends at 30 + 1050 = 1080, and 1080 - 560 = 520.
    QTest::newRow("low on the screen: moved up")
        << QRect(100, 800, 938, 200) << window << QPoint(1038, 520);
    QTest::newRow("above the screen's top: moved down")
        << QRect(100, 0, 938, 200) << window << QPoint(1038, 30);
    // Where the window cannot fit, the top left corner takes precedence, so its start stays
    // visible.
    QTest::newRow("larger than the screen: its corner on it")
        << QRect(100, 100, 938, 721) << QSize(2500, 1200) << QPoint(0, 30);
}

void WindowingTest::placeBeside_withinTheScreen()
{
    QFETCH(QRect, opener);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    QCOMPARE(placeBeside(opener, size, QRect(0, 30, 1920, 1050)), place);
}

void WindowingTest::pictureButton_showsThePictureOfItsState_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QSize>("shown");

    // The size identifies the picture: 37 x 35 is the small one, 231 x 219 the large one.
    QTest::newRow("up") << false << true << QSize(37, 35);
    QTest::newRow("held down") << true << true << QSize(231, 219);
    QTest::newRow("disabled") << false << false << QSize(231, 219);
}

void WindowingTest::pictureButton_showsThePictureOfItsState()
{
    QFETCH(bool, down);
    QFETCH(bool, enabled);
    QFETCH(QSize, shown);

    QPixmap small(37, 35);
    QPixmap large(231, 219);
    small.fill(Qt::blue);
    large.fill(Qt::red);
    PictureButton button(small, large, large);
    // Larger than the small picture and smaller than the large one, so one is drawn with a margin
    // and the other is cut off. An odd size gives an exact middle pixel, (20, 20).
    button.resize(41, 41);
    button.setEnabled(enabled);
    button.setDown(down);
    QCOMPARE(button.currentPicture().size(), shown);

    // Unscaled and centred: the middle of the button shows the picture's own colour.
    const QImage drawn = button.grab().toImage();
    // The grab is measured in device pixels, so this holds at a scale of 1.
    QCOMPARE(drawn.size(), QSize(41, 41));
    QCOMPARE(QColor(drawn.pixel(20, 20)), QColor(shown == small.size() ? Qt::blue : Qt::red));
}

QTEST_MAIN(WindowingTest)
#include "test_windowing.moc"

// The view on its own: its text in and out, line breaks, wrapping, scrolling, the focus,
// accessibility, a huge text and the undo step of a set text.
#include "support/set_text_rows.h"
#include "view_pair.h"

#include <textview/fast_text_view.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ViewPair;

// Checks a FastTextView against results written in the rows or worked out from its text, with Qt's
// box beside it only for the wrapping at blanks. Many tests show the box and wait until it is
// exposed, so that lines are laid out before positions, rectangles or scrolling are asked for.
// Edits go in as key events or through the accessibility interface, and the results are read back
// through text(), the caret and the undo state. The painting test grabs the viewport and compares
// the images of two boxes that reached the same state by different ways. Positions here count CR
// and LF as two characters.
class FastTextViewLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setText_readsBackExactly_data();
    void setText_readsBackExactly();
    void typedAndPastedLineBreaks_areCrLf();
    void longRun_breaksAnywhereWithinWidth_data();
    void longRun_breaksAnywhereWithinWidth();
    void words_wrapAtBlanks();
    void noScrollBars_wheelAndKeysScroll();
    void tab_movesFocus();
    void accessibility_readsAndSetsText();
    void accessibility_piecesAtEveryOffset_data();
    void accessibility_piecesAtEveryOffset();
    void hugeText_editAtItsEnd();
    void setText_isOneUndoStep_data();
    void setText_isOneUndoStep();
    void setText_keepsThePreviousTextWhileSmallOrTheUsers_data();
    void setText_keepsThePreviousTextWhileSmallOrTheUsers();
    void paint_afterAChange_asAFreshBoxDrawsIt_data();
    void paint_afterAChange_asAFreshBoxDrawsIt();
};

void FastTextViewLayoutTest::setText_readsBackExactly_data()
{
    // The shared helper has to add a QString column named "text", as the test fetches it by that
    // name.
    addSetTextRows();
}

void FastTextViewLayoutTest::setText_readsBackExactly()
{
    QFETCH(QString, text);
    FastTextView view;
    // A narrow box wraps longer lines, and the breaks made for drawing must not turn up in the
    // text read back.
    view.resize(200, 100);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.text(), text);
}

void FastTextViewLayoutTest::typedAndPastedLineBreaks_areCrLf()
{
    FastTextView view;
    view.setText(u"a"_s);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Return);
    // One lone LF and one lone CR: both must become CR LF in the text, as the Return typed before
    // does.
    QGuiApplication::clipboard()->setText(u"b\nc\rd"_s);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view.text(), u"a\r\nb\r\nc\r\nd"_s);
    // The caret never stands inside a CR LF.
    QTest::keyClick(&view, Qt::Key_Left);
    // The caret is at 10 after the paste. The first Left goes to 9, before the d, and the second
    // passes LF and CR together to 7; 8 would lie between them.
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(view.cursorPosition(), 7);
}

void FastTextViewLayoutTest::longRun_breaksAnywhereWithinWidth_data()
{
    QTest::addColumn<QString>("piece");
    // This piece has 14 letters, so the run grows to 2002 characters. There is no blank in it to
    // wrap at.
    QTest::newRow("mixed letters") << u"AWmiQ0ZbcdEfgh"_s;
    // A run of one letter is drawn wider than the letter measured alone.
    QTest::newRow("one letter") << u"A"_s;
}

void FastTextViewLayoutTest::longRun_breaksAnywhereWithinWidth()
{
    FastTextView view;
    // The height leaves room for the whole run, so the grab below draws each of its lines and not
    // just the first ones.
    view.resize(200, 4000);
    QFETCH(QString, piece);
    QString run;
    while (run.size() < 2000) {
        run += piece;
    }
    view.setText(run);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The last 4 pixels of the viewport are the right margin, where neither a caret position nor a
    // drawn pixel may fall.
    const int right = view.viewport()->width() - 4;
    QSet<int> lines;
    for (qsizetype p = 0; p + 1 < run.size(); ++p) {
        const QRect here = view.cursorRect(p);
        const QRect next = view.cursorRect(p + 1);
        lines.insert(here.top());
        // Positions on the same line must stay left of the margin. Where the next position has
        // another top, a new line has begun, and it must lie lower.
        if (next.top() == here.top()) {
            QVERIFY2(next.left() <= right, "a character stands past the box's width");
        } else {
            QVERIFY2(next.top() > here.top(), "lines go down the box");
        }
    }
    // Makes sure the loop has really seen many wrapped lines, and not the same rectangle for each
    // position.
    QVERIFY(lines.size() > 10);
    // Nothing is drawn into the right margin: every line fits as drawn, not only as measured.
    const QImage drawn = view.viewport()->grab().toImage();
    // A pixel that is not the plain background means that a glyph reaches into the margin, even
    // where the measured positions were in bounds.
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    for (int x = right; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            QVERIFY2(drawn.pixel(x, y) == base, "a line is drawn past the box's width");
        }
    }
    QCOMPARE(view.text(), run);
}

void FastTextViewLayoutTest::words_wrapAtBlanks()
{
    // Where words fit as they are, both boxes break at the same blanks.
    const QString text = u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu "
                         "xi omicron pi rho sigma tau upsilon phi chi psi omega"_s;
    Pair pair(text, QSize(180, 300));
    // The text has 123 characters and no line break, so positions are the same in both boxes. The
    // steps of 20 start from several drawn lines.
    for (qsizetype logical : {0, 20, 40, 60, 80, 100}) {
        // A cursor of its own on the document finds the end of the drawn line without moving the
        // caret of Qt's box.
        QTextCursor cursor(pair.oracle->document());
        cursor.setPosition(int(logical));
        cursor.movePosition(QTextCursor::EndOfLine);
        pair.view->setSelection(logical, logical);
        pair.view->setFocus();
        // End goes to the end of the drawn line, so equal positions mean that both boxes broke
        // this line at the same place.
        QTest::keyClick(pair.view, Qt::Key_End);
        QCOMPARE(pair.view->cursorPosition(), cursor.position());
    }
}

void FastTextViewLayoutTest::noScrollBars_wheelAndKeysScroll()
{
    FastTextView view;
    view.resize(200, 100);
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        lines.append(QString::number(i));
    }
    view.setText(lines.join(u"\r\n"_s));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.verticalScrollBar()->isVisible());
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    QCOMPARE(view.firstVisiblePosition(), 0);

    const QPoint center = view.viewport()->rect().center();
    // An angle of -120 is one notch of a common wheel, turned down. The pixel delta is left empty,
    // so the view has to scroll by lines.
    QWheelEvent down(center, view.viewport()->mapToGlobal(center), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    const qsizetype afterWheel = view.firstVisiblePosition();
    // The line numbered n is the n-th after the first, so the number of lines scrolled is also the
    // text of the top line. With 3 lines per notch, "3" is first found at 9, as each line before
    // it takes 3 characters.
    QCOMPARE(afterWheel, view.text().indexOf(QString::number(QApplication::wheelScrollLines())));

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view.firstVisiblePosition() > afterWheel);
    // Scrolling on is not enough: the caret's line has to be in view down to its lower edge.
    QVERIFY(view.cursorRect().bottom() <= view.viewport()->height());
    QTest::keyClick(&view, Qt::Key_PageUp);
    QVERIFY(view.cursorRect().top() >= 0);
}

void FastTextViewLayoutTest::tab_movesFocus()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Tab follows the order in which the widgets are made, so the view has to come before Qt's box
    // here.
    auto* view = new FastTextView(&window);
    auto* next = new QPlainTextEdit(&window);
    layout->addWidget(view);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    view->setFocus();
    // A widget has the focus only while its window is active, and activation may take a moment, so
    // this waits instead of asking once.
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    // Tab must only move the focus and not go in as a character as well.
    QVERIFY(view->text().isEmpty());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(view->hasFocus());
}

void FastTextViewLayoutTest::accessibility_readsAndSetsText()
{
    FastTextView view;
    view.setText(u"line one\r\nline two"_s);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Value), u"line one\r\nline two"_s);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    // 8 + 2 + 8: CR and LF count as two here, so these offsets match positions in view.text().
    QCOMPARE(text->characterCount(), 18);
    QCOMPARE(text->text(5, 8), u"one"_s);
    // The first 0 is the number of the selection, the other two are its start and end.
    text->setSelection(0, 0, 4);
    QCOMPARE(view.selectedText(), u"line"_s);
    accessible->setText(QAccessible::Value, u"set by a reader"_s);
    QCOMPARE(view.text(), u"set by a reader"_s);
    // The end offset is not included, so 0 to 3 is "set" and the blank after it stays.
    accessible->editableTextInterface()->replaceText(0, 3, u"put"_s);
    QCOMPARE(view.text(), u"put by a reader"_s);
}

// Each boundary kind at the start, in the middle, at the end and past it: a screen reader's
// question at the end of a text never returned with Qt's default.
void FastTextViewLayoutTest::accessibility_piecesAtEveryOffset_data()
{
    using Span = QList<int>;
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Span>("at");
    QTest::addColumn<Span>("before");
    QTest::addColumn<Span>("after");
    QTest::addColumn<bool>("hasRect");

    // "One two.  Three!\r\nFour": 22 characters, the caret at 5.
    const Span none{-1, -1};
    // An empty piece at the end of the text, unlike none, which says that there is no such piece.
    // The caller gets no text from either and can tell them apart only by the offsets.
    const Span atEnd{22, 22};
    struct Kind {
        const char* name;
        QAccessible::TextBoundaryType type;
        Span atStart, afterStart, atMiddle, beforeMiddle, afterMiddle, atTheEnd, beforeEnd;
    };
    // A piece takes in what follows it up to the next one: the word at 0 is "One " with its blank,
    // the first sentence runs over both blanks to 10, and the first line includes its CR LF and
    // ends at 18. At 22 a line or paragraph is still the last one, 18 to 22, while character, word
    // and sentence are empty there.
    const Kind kinds[] = {
        {"character",
         QAccessible::CharBoundary,
         {0, 1},
         {1, 2},
         {5, 6},
         {4, 5},
         {6, 7},
         atEnd,
         {21, 22}},
        {"word",
         QAccessible::WordBoundary,
         {0, 4},
         {4, 7},
         {4, 7},
         {0, 4},
         {7, 10},
         atEnd,
         {18, 22}},
        {"sentence",
         QAccessible::SentenceBoundary,
         {0, 10},
         {10, 18},
         {0, 10},
         none,
         {10, 18},
         atEnd,
         {18, 22}},
        {"line",
         QAccessible::LineBoundary,
         {0, 18},
         {18, 22},
         {0, 18},
         none,
         {18, 22},
         {18, 22},
         {0, 18}},
        {"paragraph",
         QAccessible::ParagraphBoundary,
         {0, 18},
         {18, 22},
         {0, 18},
         none,
         {18, 22},
         {18, 22},
         {0, 18}},
        {"whole text", QAccessible::NoBoundary, {0, 22}, none, {0, 22}, none, none, {0, 22}, none},
    };
    for (const Kind& k : kinds) {
        auto row = [&](const char* where, int offset, Span at, Span before, Span after,
                       bool hasRect) {
            QTest::addRow("%s at %s", k.name, where)
                << int(k.type) << offset << at << before << after << hasRect;
        };
        row("0", 0, k.atStart, none, k.afterStart, true);
        row("the middle", 5, k.atMiddle, k.beforeMiddle, k.afterMiddle, true);
        // -2 stands for the caret, which the test puts at 5, so the pieces are those of the row
        // above. characterRect() does not translate it and gives no rectangle.
        row("the caret (-2)", -2, k.atMiddle, k.beforeMiddle, k.afterMiddle, false);
        row("the end", 22, k.atTheEnd, k.beforeEnd, none, true);
        // -1 stands for the end of the text, with the pieces of offset 22 but again without a
        // rectangle.
        row("the end (-1)", -1, k.atTheEnd, k.beforeEnd, none, false);
        row("one past the end", 23, none, none, none, false);
        // Adding 1 to this offset would overflow, so the check for a place past the end must come
        // before such a sum.
        row("INT_MAX", std::numeric_limits<int>::max(), none, none, none, false);
        row("-3", -3, none, none, none, false);
    }
}

void FastTextViewLayoutTest::accessibility_piecesAtEveryOffset()
{
    using Span = QList<int>;
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(Span, at);
    QFETCH(Span, before);
    QFETCH(Span, after);
    QFETCH(bool, hasRect);

    FastTextView view;
    view.resize(600, 200);
    const QString text = u"One two.  Three!\r\nFour"_s;
    view.setText(text);
    view.setSelection(5, 5);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleTextInterface* accessible =
        QAccessible::queryAccessibleInterface(&view)->textInterface();
    const auto type = QAccessible::TextBoundaryType(boundary);
    // A failing QCOMPARE returns from this lambda only. The test is marked as failed, yet the
    // calls after it still run and report their own differences.
    const auto check = [&](const QString& piece, int start, int end, const Span& expected) {
        QCOMPARE((Span{start, end}), expected);
        QCOMPARE(piece, expected[0] < 0 ? QString() : text.mid(start, end - start));
    };
    int start = 0;
    int end = 0;
    // start and end are used again for all three calls, so each has to write both, with -1 and -1
    // for no piece. Values left from the call before would fail the comparison.
    QString piece = accessible->textAtOffset(offset, type, &start, &end);
    check(piece, start, end, at);
    piece = accessible->textBeforeOffset(offset, type, &start, &end);
    check(piece, start, end, before);
    piece = accessible->textAfterOffset(offset, type, &start, &end);
    check(piece, start, end, after);

    const QRect rect = accessible->characterRect(offset);
    QCOMPARE(rect.isValid(), hasRect);
    // Keeps the test itself from overflowing at INT_MAX, where the range is then empty.
    const int next = offset < std::numeric_limits<int>::max() ? offset + 1 : offset;
    // Only 0 to 21 hold a character. Here -1 and -2 get no special meaning and give an empty text,
    // as do 22 and beyond.
    QCOMPARE(accessible->text(offset, next).size(), offset >= 0 && offset < 22 ? 1 : 0);
}

void FastTextViewLayoutTest::hugeText_editAtItsEnd()
{
    FastTextView view;
    view.resize(600, 300);
    // Ten million letters without a blank, then a short last line: 10,000,005 characters in all.
    const QString big = QString(10 * 1000 * 1000, u'A') + u"\r\nend"_s;
    view.setText(big);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&view, u"!"_s);
    // From the last line, Up goes into the last drawn line of the long run, so Backspace removes
    // one A from the run's end.
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Backspace);
    // One character typed and one removed leave the size as it was. The ending checked next shows
    // that the removed one was not in the last line.
    QCOMPARE(view.text().size(), big.size());
    QVERIFY(view.text().endsWith(u"\r\nend!"_s));
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.text(), big + u'!');
}

void FastTextViewLayoutTest::setText_isOneUndoStep_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("undoAvailable");
    QTest::addColumn<bool>("redoAvailable");
    const QString before = u"<a>string</a>\r\n<b>string</b>"_s;
    const QString after = u"<a>1</a>\r\n<b>2</b>"_s;
    // undoAvailable and redoAvailable are the states after the keys. With no keys the set text can
    // be undone, and nothing can be redone.
    QTest::newRow("set") << QStringList{} << after << true << false;
    QTest::newRow("Ctrl+Z brings back the text before, in one step")
        << QStringList{u"Ctrl+Z"_s} << before << true << true;
    QTest::newRow("Ctrl+Shift+Z redoes it")
        << QStringList{u"Ctrl+Z"_s, u"Ctrl+Shift+Z"_s} << after << true << false;
    QTest::newRow("Ctrl+Y redoes it")
        << QStringList{u"Ctrl+Z"_s, u"Ctrl+Y"_s} << after << true << false;
    // The second undo takes away the characters typed before the second setText(). The first
    // setText() is a step too, so undo is still available.
    QTest::newRow("the typing before it stays undoable")
        << QStringList{u"Ctrl+Z"_s, u"Ctrl+Z"_s} << u"<a>string</a>\r\n<b>"_s << true << true;
    // The x must not join the step of the set text, or this undo would go back past it.
    QTest::newRow("typing after it goes back to the set text")
        << QStringList{u"x"_s, u"Ctrl+Z"_s} << after << true << true;
}

void FastTextViewLayoutTest::setText_isOneUndoStep()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    QFETCH(bool, undoAvailable);
    QFETCH(bool, redoAvailable);
    FastTextView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(u"<a>string</a>\r\n<b>"_s);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // Completes the text the rows call "before": its first part is set, its end typed, so two
    // kinds of steps lie in the history.
    QTest::keyClicks(&view, u"string</b>"_s);
    // As the press fills the request box, and the exchange the response box.
    view.setText(u"<a>1</a>\r\n<b>2</b>"_s);
    for (const QString& key : keys) {
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(&view, combination.key(), combination.keyboardModifiers());
    }
    QCOMPARE(view.text(), expected);
    QCOMPARE(view.isUndoAvailable(), undoAvailable);
    QCOMPARE(view.isRedoAvailable(), redoAvailable);
}

void FastTextViewLayoutTest::setText_keepsThePreviousTextWhileSmallOrTheUsers_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("kept");
    // Taken from the class, so the rows stay right at the edge if the limit changes.
    const qsizetype limit = FastTextView::keptSetText;
    QTest::newRow("at the limit, set") << limit << false << true;
    // One character more and setText() gives up the previous text, so a large text that the
    // program can set again takes no memory in the history.
    QTest::newRow("past the limit, set") << limit + 1 << false << false;
    // One typed character makes the text the user's work, which must stay within reach of undo
    // whatever its size.
    QTest::newRow("past the limit, edited") << limit + 1 << true << true;
}

void FastTextViewLayoutTest::setText_keepsThePreviousTextWhileSmallOrTheUsers()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, edited);
    QFETCH(bool, kept);
    FastTextView view;
    view.resize(200, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Leaves room for the character typed below, so both ways give a text of exactly the given
    // size and only the edit differs.
    view.setText(QString(size - (edited ? 1 : 0), u'x'));
    if (edited) {
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Y);
    }
    view.setText(u"answer"_s);
    // Where the text is not kept, no older step may be left either: undo would then lead to a
    // state the box had even earlier.
    QCOMPARE(view.isUndoAvailable(), kept);
    view.undo();
    // Without a step to take back, undo() must do nothing, which leaves the 6 characters of
    // "answer".
    QCOMPARE(view.text().size(), kept ? size : qsizetype(6));
}

namespace {

// A change of a box: "set:text" (line breaks as CR LF), "font:points", "select:from-to",
// "type:text" (at the caret), "preedit:text" (an input method's text at the caret),
// "width:pixels".
void change(FastTextView& view, const QString& step)
{
    const QString kind = step.section(u':', 0, 0);
    // Takes everything after the first colon, so an argument may hold colons of its own.
    const QString argument = step.section(u':', 1);
    if (kind == u"set") {
        // Rows write bare LFs. A CR LF in a row would come out as CR CR LF, and positions in
        // "select:" count the CR added here.
        view.setText(QString(argument).replace(u"\n"_s, u"\r\n"_s));
    } else if (kind == u"font") {
        QFont font = view.font();
        font.setPointSize(argument.toInt());
        view.setFont(font);
    } else if (kind == u"select") {
        view.setSelection(argument.section(u'-', 0, 0).toLongLong(),
                          argument.section(u'-', 1).toLongLong());
    } else if (kind == u"type") {
        QTest::keyClicks(&view, argument);
    } else if (kind == u"preedit") {
        // An empty argument takes the input method's text away again, and the box's own text stays
        // as it was.
        QInputMethodEvent preedit(argument, {});
        QApplication::sendEvent(&view, &preedit);
    } else if (kind == u"width") {
        view.resize(argument.toInt(), view.height());
    } else {
        // A mistyped step stops the run. Otherwise it would change neither box, and the two images
        // would agree for no reason.
        qFatal("unknown change");
    }
}

} // namespace

void FastTextViewLayoutTest::paint_afterAChange_asAFreshBoxDrawsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("steps");
    const QString lines = u"<a>one</a>\n<b>two</b>\n<c>three</c>"_s;
    QTest::newRow("a text sharing its first lines")
        << lines << QStringList{u"set:<a>one</a>\n<b>Two</b>\n<c>three</c>"_s};
    QTest::newRow("the same text again") << lines << QStringList{u"set:"_s + lines};
    // Each line takes 4 characters and CR LF, so 6 is the start of the second. It becomes "xsame"
    // while its neighbours keep the same text, so a drawing remembered by a line's text must not
    // be mixed up between them.
    QTest::newRow("one of two lines of the same text typed in")
        << u"same\nsame\nsame"_s << QStringList{u"select:6-6"_s, u"type:x"_s};
    QTest::newRow("a larger font") << lines << QStringList{u"font:20"_s};
    QTest::newRow("an input method's text on a line drawn before")
        << lines << QStringList{u"select:3-3"_s, u"preedit:ka"_s};
    QTest::newRow("the input method's text gone again")
        << lines << QStringList{u"select:3-3"_s, u"preedit:ka"_s, u"preedit:"_s};
    // The second line starts at 12, so the selection runs from inside the first line to after the
    // t of two. The text does not change, so a drawing remembered by text alone would lack the
    // selection.
    QTest::newRow("a selection over lines drawn plain") << lines << QStringList{u"select:2-16"_s};
    QTest::newRow("a narrower box, the lines wrapped anew")
        << u"alpha beta gamma delta epsilon"_s << QStringList{u"width:90"_s};
}

void FastTextViewLayoutTest::paint_afterAChange_asAFreshBoxDrawsIt()
{
    // The box drawn after each step, and one that takes all the steps before its first paint:
    // what the first remembers of its earlier paints must not show.
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    FastTextView drawn;
    FastTextView fresh;
    // Size, colouring and starting text are the same for both, which leaves the paints in between
    // as the only difference.
    for (FastTextView* view : {&drawn, &fresh}) {
        view->resize(240, 120);
        view->setXmlColouring(true);
        change(*view, u"set:"_s + text);
    }
    (void)drawn.viewport()->grab();
    for (const QString& step : std::as_const(steps)) {
        // The grab after the change paints the box in each state on the way, so it can remember
        // drawings that the next step makes stale.
        change(drawn, step);
        (void)drawn.viewport()->grab();
    }
    // No grab in this loop: this box first paints when the images are compared and has no earlier
    // drawing to reuse.
    for (const QString& step : std::as_const(steps)) {
        change(fresh, step);
    }
    QCOMPARE(drawn.viewport()->grab().toImage(), fresh.viewport()->grab().toImage());
}

// The class is declared in a .cpp file, so its moc output has to be included below for the signals
// and slots machinery to link.
QTEST_MAIN(FastTextViewLayoutTest)
#include "test_fast_text_view_layout.moc"

/*
 * Drives a FastTextView and Qt's own QPlainTextEdit side by side and requires the same text, caret
 * and anchor from both, so that Qt's box supplies the expected results. A Pair holds both boxes in
 * one window, and its apply() replays a step written as a string on one box and then on the other.
 * Positions in steps count a line break as one character, and the helpers at the top translate
 * them to and from the view's text, where CR LF takes two. Tests of line breaks, wrapping,
 * scrolling, accessibility and very large text check the view alone or against fixed values.
 */
#include "windowing/fast_text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// One step of a sequence: "type:abc", "key:Shift+Left", "click:5", "shiftclick:5",
// "drag:2-7", "dclick:4", "middle:3" (positions count characters, a line break as one).
using Steps = QStringList;

// Qt's box keeps one character per line break; the view keeps CR LF.
qsizetype logicalPosition(const QString& text, qsizetype position)
{
    // Takes off one for each CR LF that lies wholly before the position. In "a\r\nb", position 3
    // (before b) has one pair in front of it and becomes 2. The position must lie within the text,
    // which first() requires.
    return position - QStringView(text).first(position).count(u"\r\n");
}

// The way back from logicalPosition: walks the text from its start, two characters for a CR LF and
// one for anything else, a lone CR or LF included. In "a\r\nb", logical 2 goes 0, 1, 3. A logical
// position past the end gives the text's size.
qsizetype viewPosition(const QString& text, qsizetype logical)
{
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < logical && position < text.size(); ++seen) {
        position += text.mid(position, 2) == u"\r\n" ? 2 : 1;
    }
    return position;
}

// Works on its own copy, as the text is passed by value. Only CR LF pairs change; a lone CR stays
// as it is.
QString withLf(QString text)
{
    return text.replace(u"\r\n"_qs, u"\n"_qs);
}

// Both boxes are children of the window and are deleted with it, so the raw pointers are good for
// as long as the Pair lives.
struct Pair {
    QWidget window;
    QPlainTextEdit* oracle;
    FastTextView* view;

    explicit Pair(const QString& text, QSize size = QSize(300, 160))
    {
        auto* layout = new QHBoxLayout(&window);
        oracle = new QPlainTextEdit(&window);
        view = new FastTextView(&window);
        for (QAbstractScrollArea* box :
             {static_cast<QAbstractScrollArea*>(oracle), static_cast<QAbstractScrollArea*>(view)}) {
            // Wrapping and page steps depend on the size of the box, so both get the same fixed
            // size and neither may lose width or height to a scroll bar.
            box->setFixedSize(size);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            layout->addWidget(box);
        }
        // By default Qt's box inserts a tab character on Tab. The view moves the focus instead, so
        // the oracle is set to do the same.
        oracle->setTabChangesFocus(true);
        // The oracle gets LF breaks and the view the text as given. From here on the two texts
        // differ in length by one character for each CR LF, which is why comparisons go through
        // withLf() and logicalPosition().
        oracle->setPlainText(withLf(text));
        view->setText(text);
        window.show();
        // Steps click at points taken from the laid-out text, so the window has to be on screen
        // before the first of them.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Turns a logical position into a viewport point for the mouse: one pixel right of the caret's
    // left edge and at half its height, so that a click there lands on this position and not on
    // the line above or below.
    QPoint point(QWidget* box, qsizetype logical) const
    {
        QRect rect;
        if (box == oracle) {
            // A separate cursor on the same document, so that asking for a rectangle leaves the
            // oracle's own caret and selection alone.
            QTextCursor cursor(oracle->document());
            cursor.setPosition(int(logical));
            rect = oracle->cursorRect(cursor);
        } else {
            rect = view->cursorRect(viewPosition(view->text(), logical));
        }
        return QPoint(rect.left() + 1, rect.center().y());
    }

    // Splits the step at its first colon, so the argument may hold blanks or further colons:
    // "type: " types one blank. A step of an unknown kind fails the test.
    void apply(const QString& step)
    {
        const qsizetype colon = step.indexOf(u':');
        const QString kind = step.left(colon);
        const QString argument = step.mid(colon + 1);
        // The oracle finishes the whole step before the view begins it. Both share one clipboard,
        // so after a copy or cut step it holds what the view put there last, and a later paste
        // step gives that text to both boxes.
        for (QWidget* box : {static_cast<QWidget*>(oracle), static_cast<QWidget*>(view)}) {
            // A scroll area gets its mouse events through its viewport, and the points from
            // point() are in viewport coordinates. Keys go to the box itself.
            QWidget* target = static_cast<QAbstractScrollArea*>(box)->viewport();
            box->setFocus();
            if (kind == u"type") {
                QTest::keyClicks(box, argument);
            } else if (kind == u"key") {
                // The text form is parsed into a key and its modifiers: "Shift+Left" becomes the
                // left arrow key with Shift held.
                const QKeyCombination key = QKeySequence::fromString(argument)[0];
                QTest::keyClick(box, key.key(), key.keyboardModifiers());
            } else if (kind == u"click" || kind == u"shiftclick") {
                QTest::mouseClick(target, Qt::LeftButton,
                                  kind == u"click" ? Qt::NoModifier : Qt::ShiftModifier,
                                  point(box, argument.toLongLong()));
            } else if (kind == u"dclick") {
                const QPoint at = point(box, argument.toLongLong());
                // A user's double click also begins with a plain click, so the box sees both
                // events in their usual order.
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                QTest::qWait(QApplication::doubleClickInterval() + 20); // no triple click
            } else if (kind == u"tclick") {
                const QPoint at = point(box, argument.toLongLong());
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                // A third press at the same point, soon after the double click, is what makes a
                // triple click. There must be no wait between these three calls.
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                // Lets the double-click interval run out, so that a click in the next step starts
                // afresh and is not counted with these.
                QTest::qWait(QApplication::doubleClickInterval() + 20);
            } else if (kind == u"middle") {
                QTest::mouseClick(target, Qt::MiddleButton, {}, point(box, argument.toLongLong()));
            } else if (kind == u"drag") {
                // "3-14" gives the press at 3 and the release at 14. Both points are worked out
                // before the press, while the text still stands where the step found it.
                const QStringList ends = argument.split(u'-');
                const QPoint from = point(box, ends[0].toLongLong());
                const QPoint to = point(box, ends[1].toLongLong());
                QTest::mousePress(target, Qt::LeftButton, {}, from);
                // A move made by hand, with the left button given as held but not as the cause of
                // the event, which is how a drag looks to a widget. Without the held button it
                // would be a mere hover.
                QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &move);
                QTest::mouseRelease(target, Qt::LeftButton, {}, to);
            } else {
                QFAIL(qPrintable(u"unknown step "_qs + step));
            }
        }
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without that ending.
class FastTextViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsQtsBox_data();
    void sameAsQtsBox();
    void sameAsQtsBoxOnRandomKeys_data();
    void sameAsQtsBoxOnRandomKeys();
    void setText_readsBackExactly_data();
    void setText_readsBackExactly();
    void primarySelection_sameAsQtsBox();
    void typedAndPastedLineBreaks_areCrLf();
    void longRun_breaksAnywhereWithinWidth_data();
    void longRun_breaksAnywhereWithinWidth();
    void words_wrapAtBlanks();
    void noScrollBars_wheelAndKeysScroll();
    void tab_movesFocus();
    void contextMenu_sameAsQtsBox();
    void inputMethod_sameAsQtsBox();
    void accessibility_readsAndSetsText();
    void hugeText_editAtItsEnd();
};

// Rows give a text and the steps to replay, but no expected result: sameAsQtsBox() takes that from
// the oracle.
void FastTextViewTest::sameAsQtsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");

    // Logical positions in this text: the first line spans 0 to 22, with qux at 13. The second
    // starts at 23, the empty third is at 40 and "last" begins at 41. So tclick:27 hits "second"
    // and tclick:42 the last line.
    const QString words = u"foo.bar(baz) qux  quux\r\nsecond line here\r\n\r\nlast"_qs;
    // Lines of 3, 15, 5, 9 and 4 characters. Moving up or down through a shorter line pushes the
    // caret to the left, and a longer line after it shows whether the wanted column was kept.
    const QString lines = u"one\r\ntwo two two two\r\nthree\r\nfour four\r\nfive"_qs;
    auto row = [](const char* name, const QString& text, const Steps& steps) {
        QTest::newRow(name) << text << steps;
    };
    row("typing into an empty box", QString(), {u"type:hello world"_qs});
    row("typing in the middle", words, {u"click:4"_qs, u"type:XY"_qs});
    row("arrows", words, {u"key:Right"_qs, u"key:Right"_qs, u"key:Left"_qs});
    row("right across a line break", words, {u"key:End"_qs, u"key:Right"_qs, u"key:Right"_qs});
    row("left across a line break", words, {u"key:Down"_qs, u"key:Home"_qs, u"key:Left"_qs});
    row("shift arrows select", words,
        {u"key:Right"_qs, u"key:Shift+Right"_qs, u"key:Shift+Right"_qs});
    row("arrow collapses a selection to its edge", words, {u"key:Shift+End"_qs, u"key:Left"_qs});
    row("right arrow collapses to the far edge", words,
        {u"key:End"_qs, u"key:Shift+Left"_qs, u"key:Shift+Left"_qs, u"key:Right"_qs});
    row("word moves", words,
        {u"key:Ctrl+Right"_qs, u"key:Ctrl+Right"_qs, u"key:Ctrl+Right"_qs, u"key:Ctrl+Right"_qs,
         u"key:Ctrl+Right"_qs, u"key:Ctrl+Right"_qs, u"key:Ctrl+Right"_qs});
    row("word moves back", words,
        {u"key:Ctrl+End"_qs, u"key:Ctrl+Left"_qs, u"key:Ctrl+Left"_qs, u"key:Ctrl+Left"_qs,
         u"key:Ctrl+Left"_qs, u"key:Ctrl+Left"_qs, u"key:Ctrl+Left"_qs, u"key:Ctrl+Left"_qs});
    row("shift word selection", words, {u"key:Ctrl+Shift+Right"_qs, u"key:Ctrl+Shift+Right"_qs});
    row("home and end", words, {u"key:End"_qs, u"type:!"_qs, u"key:Home"_qs, u"type:?"_qs});
    row("shift home and end", words, {u"click:5"_qs, u"key:Shift+End"_qs});
    row("shift home", words, {u"click:5"_qs, u"key:Shift+Home"_qs});
    row("ctrl home and end", words, {u"key:Ctrl+End"_qs, u"key:Ctrl+Shift+Home"_qs});
    row("down keeps the column", lines,
        {u"key:Down"_qs, u"key:End"_qs, u"key:Down"_qs, u"key:Down"_qs, u"key:Down"_qs});
    row("up keeps the column", lines,
        {u"key:Ctrl+End"_qs, u"key:Up"_qs, u"key:Up"_qs, u"key:Up"_qs});
    row("up on the first line", lines, {u"key:Right"_qs, u"key:Up"_qs});
    row("down on the last line", lines, {u"key:Ctrl+End"_qs, u"key:Left"_qs, u"key:Down"_qs});
    row("shift down selects", lines, {u"key:Right"_qs, u"key:Shift+Down"_qs, u"key:Shift+Down"_qs});
    row("page down and up", lines, {u"key:PgDown"_qs, u"key:PgDown"_qs, u"key:PgUp"_qs});
    row("shift page down", lines, {u"key:Shift+PgDown"_qs});
    row("backspace", words, {u"click:7"_qs, u"key:Backspace"_qs, u"key:Backspace"_qs});
    row("backspace joins lines", words, {u"key:Down"_qs, u"key:Home"_qs, u"key:Backspace"_qs});
    row("delete", words, {u"click:3"_qs, u"key:Delete"_qs, u"key:Delete"_qs});
    row("delete joins lines", words, {u"key:End"_qs, u"key:Delete"_qs});
    row("backspace at the start does nothing", words, {u"key:Backspace"_qs});
    row("delete at the end does nothing", words, {u"key:Ctrl+End"_qs, u"key:Delete"_qs});
    row("ctrl backspace", words, {u"click:12"_qs, u"key:Ctrl+Backspace"_qs});
    row("ctrl delete", words, {u"click:4"_qs, u"key:Ctrl+Delete"_qs});
    row("enter", words, {u"click:3"_qs, u"key:Return"_qs, u"type:x"_qs});
    row("backspace removes a selection", words, {u"key:Shift+End"_qs, u"key:Backspace"_qs});
    row("typing replaces a selection", words, {u"key:Shift+Ctrl+Right"_qs, u"type:new"_qs});
    row("select all and type", words, {u"key:Ctrl+A"_qs, u"type:z"_qs});
    // The undo rows show how edits are grouped. Three letters are typed as three key clicks, and a
    // single Ctrl+Z then tells whether a box takes back one letter or the whole run.
    row("undo typing", words, {u"type:abc"_qs, u"key:Ctrl+Z"_qs});
    row("undo typing then redo", words, {u"type:abc"_qs, u"key:Ctrl+Z"_qs, u"key:Ctrl+Shift+Z"_qs});
    row("undo backspaces", words,
        {u"click:10"_qs, u"key:Backspace"_qs, u"key:Backspace"_qs, u"key:Ctrl+Z"_qs});
    row("undo deletes", words,
        {u"click:2"_qs, u"key:Delete"_qs, u"key:Delete"_qs, u"key:Ctrl+Z"_qs});
    row("undo enter and typing", words,
        {u"type:ab"_qs, u"key:Return"_qs, u"type:cd"_qs, u"key:Ctrl+Z"_qs, u"key:Ctrl+Z"_qs});
    // Four undos follow three kinds of edit (ab, the line break, cd), so the last may find nothing
    // left to undo. The redo then has to go on from that state as Qt's box does.
    row("undo all steps", words,
        {u"type:ab"_qs, u"key:Return"_qs, u"type:cd"_qs, u"key:Ctrl+Z"_qs, u"key:Ctrl+Z"_qs,
         u"key:Ctrl+Z"_qs, u"key:Ctrl+Z"_qs, u"key:Ctrl+Shift+Z"_qs});
    row("undo a replaced selection", words, {u"key:Shift+End"_qs, u"type:xy"_qs, u"key:Ctrl+Z"_qs});
    row("undo the replacement too", words,
        {u"key:Shift+End"_qs, u"type:xy"_qs, u"key:Ctrl+Z"_qs, u"key:Ctrl+Z"_qs});
    row("undo after moving", words,
        {u"type:ab"_qs, u"key:Right"_qs, u"type:cd"_qs, u"key:Ctrl+Z"_qs});
    // New typing after an undo starts another history, so the redo at the end must not bring "ab"
    // back.
    row("typing after undo drops redo", words,
        {u"type:ab"_qs, u"key:Ctrl+Z"_qs, u"type:c"_qs, u"key:Ctrl+Shift+Z"_qs});
    row("cut and paste", words,
        {u"key:Shift+End"_qs, u"key:Ctrl+X"_qs, u"key:Ctrl+End"_qs, u"key:Ctrl+V"_qs});
    row("copy and paste", words,
        {u"key:Ctrl+Shift+Right"_qs, u"key:Ctrl+C"_qs, u"key:Down"_qs, u"key:Ctrl+V"_qs,
         u"key:Ctrl+V"_qs});
    // Not at the very start: undoing an insertion at position 0 leaves Qt's caret at the start
    // of the second paragraph, which is no behaviour to copy.
    row("paste lines then undo", words,
        {u"key:Down"_qs, u"key:Shift+Down"_qs, u"key:Ctrl+C"_qs, u"click:4"_qs, u"key:Ctrl+V"_qs,
         u"key:Ctrl+Z"_qs});
    row("paste over a selection then undo", words,
        {u"key:Ctrl+Shift+Right"_qs, u"key:Ctrl+C"_qs, u"click:13"_qs, u"key:Shift+End"_qs,
         u"key:Ctrl+V"_qs, u"key:Ctrl+Z"_qs});
    row("click", words, {u"click:9"_qs});
    row("click on the second line", words, {u"click:30"_qs});
    row("shift click extends", words, {u"click:2"_qs, u"shiftclick:27"_qs});
    row("drag selects", words, {u"drag:3-14"_qs});
    row("drag backwards", words, {u"drag:30-5"_qs});
    row("double click a word", words, {u"dclick:14"_qs});
    row("double click punctuation", words, {u"dclick:7"_qs});
    row("double click at a word's start", words, {u"dclick:13"_qs});
    row("double click then type", words, {u"dclick:1"_qs, u"type:w"_qs});
    row("triple click selects the line", words, {u"tclick:27"_qs});
    row("triple click on the last line", words, {u"tclick:42"_qs});
    row("shift ctrl end from the middle", words, {u"click:9"_qs, u"key:Ctrl+Shift+End"_qs});
    row("page up at the top", lines, {u"key:Right"_qs, u"key:PgUp"_qs});
    row("cut with nothing selected", words, {u"click:3"_qs, u"key:Ctrl+X"_qs});
    row("typing after a shift-selection backwards", words,
        {u"click:12"_qs, u"key:Shift+Left"_qs, u"key:Shift+Left"_qs, u"type:Z"_qs});
    row("undo a cut", words, {u"key:Shift+End"_qs, u"key:Ctrl+X"_qs, u"key:Ctrl+Z"_qs});
    row("redo a delete", words,
        {u"click:5"_qs, u"key:Delete"_qs, u"key:Ctrl+Z"_qs, u"key:Ctrl+Shift+Z"_qs});
    // The text has no line break of its own, so Down, End and Up have to go by the lines that
    // wrapping makes in the 300 pixel wide box, and not by paragraphs.
    row("down in a wrapped paragraph",
        u"alpha beta gamma delta epsilon zeta eta theta iota "
        "kappa lambda mu nu xi omicron pi rho sigma tau"_qs,
        {u"key:Right"_qs, u"key:Down"_qs, u"key:Down"_qs, u"key:End"_qs, u"key:Up"_qs});
    // A lone LF counts as one character in both boxes. Down and End lead to 5 and Right to 6.
    // Typing x and two backspaces then remove the x and the second break, which leaves "ab\ncdef"
    // with the caret at 5.
    row("lf line breaks", u"ab\ncd\nef"_qs,
        {u"key:Down"_qs, u"key:End"_qs, u"key:Right"_qs, u"type:x"_qs, u"key:Backspace"_qs,
         u"key:Backspace"_qs});
}

// Compares after each step and not only at the end, so a failure shows at the first step where the
// boxes part, even if later steps would bring them together again.
void FastTextViewTest::sameAsQtsBox()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
    // The clipboard outlives a row. Emptied here, it cannot hand text copied in an earlier row to
    // a paste in this one.
    QGuiApplication::clipboard()->clear();
    Pair pair(text);
    for (const QString& step : steps) {
        pair.apply(step);
        const QString viewText = pair.view->text();
        const QTextCursor oracle = pair.oracle->textCursor();
        QCOMPARE(withLf(viewText), pair.oracle->toPlainText());
        QCOMPARE(logicalPosition(viewText, pair.view->cursorPosition()), oracle.position());
        QCOMPARE(logicalPosition(viewText, pair.view->anchorPosition()), oracle.anchor());
    }
}

void FastTextViewTest::sameAsQtsBoxOnRandomKeys_data()
{
    QTest::addColumn<QStringList>("steps");
    // Keys whose outcome does not hang on where lines wrap, in random order.
    const QStringList moves{
        u"key:Left"_qs,      u"key:Right"_qs,          u"key:Home"_qs,       u"key:End"_qs,
        u"key:Up"_qs,        u"key:Down"_qs,           u"key:Shift+Left"_qs, u"key:Shift+Right"_qs,
        u"key:Ctrl+Left"_qs, u"key:Ctrl+Right"_qs,     u"key:Shift+End"_qs,  u"key:Shift+Home"_qs,
        u"key:Ctrl+End"_qs,  u"key:Ctrl+Shift+Left"_qs};
    // Letters, blanks and punctuation are all typed, since the word moves and word removals depend
    // on where one kind of character meets another.
    const QStringList typing{u"type:a"_qs, u"type: "_qs, u"type:."_qs, u"key:Return"_qs};
    const QStringList removing{u"key:Backspace"_qs, u"key:Delete"_qs, u"key:Ctrl+Backspace"_qs,
                               u"key:Ctrl+Delete"_qs};
    const QStringList undoing{u"key:Ctrl+Z"_qs, u"key:Ctrl+Shift+Z"_qs};
    QTest::newRow("moving, typing and removing") << moves + typing + removing;
    // Undo without removals and line breaks. Qt makes one undo step of removals only where the
    // removed characters lie side by side in its document's inner buffer, where typed text goes
    // to the end, and after a line break its history can hold a step that only puts the caret
    // back; the view makes one step of removals side by side in the text, and each of its steps
    // changes the text.
    const QStringList characters{u"type:a"_qs, u"type: "_qs, u"type:."_qs};
    QTest::newRow("moving, typing, undo and redo") << moves + characters + undoing;
}

void FastTextViewTest::sameAsQtsBoxOnRandomKeys()
{
    QFETCH(QStringList, steps);
    // The fixed seed gives the same sequences on each run, so a failure can be repeated.
    QRandomGenerator random(77);
    // One window serves all 300 sequences. Both boxes get the start text anew before each of them,
    // so a failure depends on the listed steps and not on text left by an earlier sequence.
    Pair pair{QString()};
    for (int sequence = 0; sequence < 300; ++sequence) {
        const QString start = u"ab, cd.ef\r\n(gh) ij"_qs;
        pair.oracle->setPlainText(withLf(start));
        pair.view->setText(start);
        QStringList done;
        for (int i = 0; i < 15; ++i) {
            // bounded(n) gives 0 to n - 1, so the index is in range for a list that is not empty.
            const QString step = steps[qsizetype(random.bounded(int(steps.size())))];
            done.append(step);
            pair.apply(step);
            const QString viewText = pair.view->text();
            const QTextCursor oracle = pair.oracle->textCursor();
            // The steps done so far become the failure message, enough to replay the sequence by
            // hand. The named array keeps the bytes alive for the constData() pointers below.
            const QByteArray what = done.join(u' ').toUtf8();
            QVERIFY2(withLf(viewText) == pair.oracle->toPlainText(), what.constData());
            QVERIFY2(logicalPosition(viewText, pair.view->cursorPosition()) == oracle.position(),
                     what.constData());
            QVERIFY2(logicalPosition(viewText, pair.view->anchorPosition()) == oracle.anchor(),
                     what.constData());
        }
    }
}

void FastTextViewTest::setText_readsBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("crlf") << u"waiting...\r\n"_qs;
    QTest::newRow("lf only") << u"a\nb\n"_qs;
    QTest::newRow("cr only") << u"a\rb\r"_qs;
    // Reads as CR LF, LF, b, CR, CR LF. A view that turned all breaks into one kind, or joined the
    // lone CR with the pair after it, would not give this text back.
    QTest::newRow("mixed") << u"a\r\n\nb\r\r\nc"_qs;
    // The emoji takes two UTF-16 units and U+0301 is a combining mark, so one drawn character need
    // not be one QChar.
    QTest::newRow("unicode") << u"größe 😀 \u0301x"_qs;
    QTest::newRow("1 MB one line") << QString(1 << 20, u'x');
}

void FastTextViewTest::setText_readsBackExactly()
{
    QFETCH(QString, text);
    FastTextView view;
    view.resize(200, 100);
    // The text is set before the view is shown and read after it is on screen, so laying it out
    // and showing it must not alter it either.
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.text(), text);
}

void FastTextViewTest::primarySelection_sameAsQtsBox()
{
    // Only some platforms have a selection clipboard, and without one there is nothing for the
    // middle button to paste.
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        QSKIP("This platform has no primary selection (X11 has one).");
    }
    Pair pair(u"foo.bar(baz) qux\r\nsecond line"_qs);
    pair.apply(u"key:Shift+End"_qs);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), u"foo.bar(baz) qux"_qs);
    // Logical 24 is the start of "line": 16 characters in the first line, one break and the 7 of
    // "second ". The paste lands outside the selected text.
    pair.apply(u"middle:24"_qs);
    QCOMPARE(withLf(pair.view->text()), pair.oracle->toPlainText());
    QCOMPARE(logicalPosition(pair.view->text(), pair.view->cursorPosition()),
             pair.oracle->textCursor().position());
}

void FastTextViewTest::typedAndPastedLineBreaks_areCrLf()
{
    FastTextView view;
    view.setText(u"a"_qs);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Return);
    // One LF and one lone CR: the view turns both into CR LF on paste, unlike setText(), which
    // keeps breaks as given.
    QGuiApplication::clipboard()->setText(u"b\nc\rd"_qs);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view.text(), u"a\r\nb\r\nc\r\nd"_qs);
    // The caret never stands inside a CR LF.
    QTest::keyClick(&view, Qt::Key_Left);
    // The text has 10 characters and the caret starts at 10. The first Left goes before the d, to
    // 9; the second steps over both CR and LF to 7, where a step of one character would have
    // stopped at 8.
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(view.cursorPosition(), 7);
}

void FastTextViewTest::longRun_breaksAnywhereWithinWidth_data()
{
    QTest::addColumn<QString>("piece");
    QTest::newRow("mixed letters") << u"AWmiQ0ZbcdEfgh"_qs;
    // A run of one letter is drawn wider than the letter measured alone.
    QTest::newRow("one letter") << u"A"_qs;
}

void FastTextViewTest::longRun_breaksAnywhereWithinWidth()
{
    FastTextView view;
    // Tall enough to hold all the wrapped lines at once, so that the rectangles and the grabbed
    // picture cover the text without scrolling.
    view.resize(200, 4000);
    QFETCH(QString, piece);
    QString run;
    while (run.size() < 2000) {
        run += piece;
    }
    view.setText(run);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The last 4 pixels of the viewport are the right margin, which text must leave free.
    const int right = view.viewport()->width() - 4;
    QSet<int> lines;
    // Looks at neighbouring positions. On one line, the left edge of the next character is where
    // this one ends, so it must not pass the margin; otherwise the next character has to be on a
    // lower line. The last character of a line has no such neighbour, and the check of the picture
    // covers it.
    for (qsizetype p = 0; p + 1 < run.size(); ++p) {
        const QRect here = view.cursorRect(p);
        const QRect next = view.cursorRect(p + 1);
        lines.insert(here.top());
        if (next.top() == here.top()) {
            QVERIFY2(next.left() <= right, "a character stands past the box's width");
        } else {
            QVERIFY2(next.top() > here.top(), "lines go down the box");
        }
    }
    // Makes sure the run was broken many times. Rectangles that were the same for all positions
    // would pass the loop above but give a single line here.
    QVERIFY(lines.size() > 10);
    // Nothing is drawn into the right margin: every line fits as drawn, not only as measured.
    const QImage drawn = view.viewport()->grab().toImage();
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    // Looks at each pixel from the margin's left edge to the picture's right edge. One that is not
    // the background colour means that a letter reaches into the margin.
    for (int x = right; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            QVERIFY2(drawn.pixel(x, y) == base, "a line is drawn past the box's width");
        }
    }
    QCOMPARE(view.text(), run);
}

void FastTextViewTest::words_wrapAtBlanks()
{
    // Where words fit as they are, both boxes break at the same blanks.
    const QString text = u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu "
                         "xi omicron pi rho sigma tau upsilon phi chi psi omega"_qs;
    Pair pair(text, QSize(180, 300));
    // The text has no line breaks, so logical and view positions are the same and need no
    // translation.
    for (qsizetype logical : {0, 20, 40, 60, 80, 100}) {
        QTextCursor cursor(pair.oracle->document());
        cursor.setPosition(int(logical));
        // EndOfLine goes to the end of the wrapped line, not of the paragraph. The cursor is a
        // separate one, so the oracle's own caret stays put.
        cursor.movePosition(QTextCursor::EndOfLine);
        // Anchor and caret at the same place: nothing is selected, and the End key starts from
        // there.
        pair.view->setSelection(logical, logical);
        pair.view->setFocus();
        QTest::keyClick(pair.view, Qt::Key_End);
        QCOMPARE(pair.view->cursorPosition(), cursor.position());
    }
}

void FastTextViewTest::noScrollBars_wheelAndKeysScroll()
{
    FastTextView view;
    view.resize(200, 100);
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        // Each line holds its own number, so a line can be found by searching for that number.
        lines.append(QString::number(i));
    }
    view.setText(lines.join(u"\r\n"_qs));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.verticalScrollBar()->isVisible());
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    QCOMPARE(view.firstVisiblePosition(), 0);

    const QPoint center = view.viewport()->rect().center();
    // An angle of -120 is one notch of a common mouse wheel, turned down. The pixel delta is left
    // null, so only the angle can be used.
    QWheelEvent down(center, view.viewport()->mapToGlobal(center), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    const qsizetype afterWheel = view.firstVisiblePosition();
    // One notch scrolls by the number of lines set in the application. With 3, the top line must
    // be "3", at position 9, after "0", "1" and "2" with their breaks.
    QCOMPARE(afterWheel, view.text().indexOf(QString::number(QApplication::wheelScrollLines())));

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view.firstVisiblePosition() > afterWheel);
    // Ctrl+End must bring the caret into sight, not just move it. The same holds at the upper edge
    // after Page Up.
    QVERIFY(view.cursorRect().bottom() <= view.viewport()->height());
    QTest::keyClick(&view, Qt::Key_PageUp);
    QVERIFY(view.cursorRect().top() >= 0);
}

void FastTextViewTest::tab_movesFocus()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Created before the other box, the view comes first in the tab order, so Tab leads from it to
    // the other and Shift+Tab back.
    auto* view = new FastTextView(&window);
    auto* next = new QPlainTextEdit(&window);
    layout->addWidget(view);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    view->setFocus();
    // The window system may make the window active only after a while, so this check is repeated
    // until the focus arrives.
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    // Shows that Tab was used for the focus alone and put no character into the text.
    QVERIFY(view->text().isEmpty());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(view->hasFocus());
}

void FastTextViewTest::contextMenu_sameAsQtsBox()
{
    Pair pair(u"some text"_qs);
    // These steps leave a selected "x", an edit to undo and nothing to redo. With text on the
    // clipboard as well, the menu's entries are not all in the same state.
    pair.apply(u"key:Shift+End"_qs);
    pair.apply(u"type:x"_qs);
    pair.apply(u"key:Shift+Home"_qs);
    QGuiApplication::clipboard()->setText(u"clip"_qs);
    // The caller owns a menu made this way. The pointers are declared after the pair, so the menus
    // are deleted before the boxes.
    std::unique_ptr<QMenu> oracle(pair.oracle->createStandardContextMenu());
    std::unique_ptr<QMenu> view(pair.view->createStandardContextMenu());
    // Turns a menu into a list with each entry's text and whether it is enabled, so one comparison
    // covers wording, order, separators and state.
    const auto describe = [](QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            items.append(action->isSeparator()
                             ? u"-"_qs
                             : action->text() + (action->isEnabled() ? u" on"_qs : u" off"_qs));
        }
        return items;
    };
    QCOMPARE(describe(view.get()), describe(oracle.get()));
}

void FastTextViewTest::inputMethod_sameAsQtsBox()
{
    Pair pair(u"ab"_qs);
    pair.apply(u"key:End"_qs);
    for (QWidget* box : {static_cast<QWidget*>(pair.oracle), static_cast<QWidget*>(pair.view)}) {
        // Text still being composed: it is shown at the caret but is not part of the document
        // until a commit string arrives.
        QInputMethodEvent preedit(u"ka"_qs, {});
        QApplication::sendEvent(box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(u"か"_qs);
        QApplication::sendEvent(box, &commit);
        // The start is counted from the caret. After the commit the text is "abか" with the caret
        // at 3, so -2 leads to position 1 and the length of 1 covers a single character there.
        QInputMethodEvent replace;
        replace.setCommitString(u"X"_qs, -2, 1); // replaces the a
        QApplication::sendEvent(box, &replace);
    }
    QCOMPARE(pair.view->text(), pair.oracle->toPlainText());
    QCOMPARE(pair.view->cursorPosition(), pair.oracle->textCursor().position());
    // An input method relies on these two answers to know the text around the caret, so they must
    // agree as well as the text itself.
    QCOMPARE(pair.view->inputMethodQuery(Qt::ImSurroundingText),
             pair.oracle->inputMethodQuery(Qt::ImSurroundingText));
    QCOMPARE(pair.view->inputMethodQuery(Qt::ImCursorPosition),
             pair.oracle->inputMethodQuery(Qt::ImCursorPosition));
}

void FastTextViewTest::accessibility_readsAndSetsText()
{
    FastTextView view;
    view.setText(u"line one\r\nline two"_qs);
    // Qt keeps and deletes this interface itself, so it is not freed here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Value), u"line one\r\nline two"_qs);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    // CR and LF count as two here: 8 + 2 + 8. Offsets given to a screen reader are thus positions
    // in the view's text, not logical ones.
    QCOMPARE(text->characterCount(), 18);
    // The end offset is exclusive: 5 to 8 gives the three characters of "one".
    QCOMPARE(text->text(5, 8), u"one"_qs);
    text->setSelection(0, 0, 4);
    QCOMPARE(view.selectedText(), u"line"_qs);
    accessible->setText(QAccessible::Value, u"set by a reader"_qs);
    QCOMPARE(view.text(), u"set by a reader"_qs);
    accessible->editableTextInterface()->replaceText(0, 3, u"put"_qs);
    QCOMPARE(view.text(), u"put by a reader"_qs);
}

void FastTextViewTest::hugeText_editAtItsEnd()
{
    FastTextView view;
    view.resize(600, 300);
    // Ten million letters without a place to break, then a short line: 10,000,005 characters in
    // all.
    const QString big = QString(10 * 1000 * 1000, u'A') + u"\r\nend"_qs;
    view.setText(big);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&view, u"!"_qs);
    // Up goes from the short last line into the last wrapped line of the long run, so the
    // Backspace removes one A there.
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Backspace);
    // One character typed and one removed bring the size back to the start. The ending checked
    // next shows that the removed one was not the "!".
    QCOMPARE(view.text().size(), big.size());
    QVERIFY(view.text().endsWith(u"\r\nend!"_qs));
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    // A single undo brings back the A and keeps the "!", so typing and removing are separate
    // steps.
    QCOMPARE(view.text(), big + u'!');
}

// Creates the QApplication that widgets need and runs the test slots.
QTEST_MAIN(FastTextViewTest)
#include "test_fast_text_view.moc"

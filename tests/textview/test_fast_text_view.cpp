// The view beside Qt's own box: key and mouse sequences, the primary selection, the context menu
// and input methods give the same text, caret and selection in both.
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

#include <memory>

using namespace Qt::StringLiterals;
using namespace ViewPair;

// Plays textual steps such as "key:Ctrl+Left" or "click:4" into a Pair, which holds the view and a
// Qt box, and compares the two after a step or at the end of a sequence. Qt's box supplies the
// expected values there, so the rows name steps and no results. The view keeps CR LF in its text
// while Qt's document has one position per line break, so where a text has breaks, it goes through
// withLf() and its positions through logicalPosition() before the comparison. Two tests take a
// FastTextView alone and state their results themselves: which typed characters go in, and that a
// read-only box keeps its text.
class FastTextViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsQtsBox_data();
    void sameAsQtsBox();
    void sameAsQtsBoxOnRandomKeys_data();
    void sameAsQtsBoxOnRandomKeys();
    void typedCharacters_data();
    void typedCharacters();
    void readOnly_changesNothing();
    void primarySelection_sameAsQtsBox();
    void contextMenu_sameAsQtsBox();
    void inputMethod_sameAsQtsBox();
};

void FastTextViewTest::sameAsQtsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");

    // Punctuation, a double blank, an empty line and a last line without a break give the word and
    // line moves their edge cases. The first line has 22 characters, so the second starts at 24 in
    // the view's text, after CR and LF, but at 23 in Qt's document.
    const QString words = u"foo.bar(baz) qux  quux\r\nsecond line here\r\n\r\nlast"_s;
    // The lines have 3, 11, 5, 9 and 4 characters, so a vertical move often lands on a line too
    // short for the caret's column.
    const QString lines = u"one\r\ntwo two two two\r\nthree\r\nfour four\r\nfive"_s;
    auto row = [](const char* name, const QString& text, const Steps& steps) {
        QTest::newRow(name) << text << steps;
    };
    row("typing into an empty box", QString(), {u"type:hello world"_s});
    row("typing in the middle", words, {u"click:4"_s, u"type:XY"_s});
    row("arrows", words, {u"key:Right"_s, u"key:Right"_s, u"key:Left"_s});
    row("right across a line break", words, {u"key:End"_s, u"key:Right"_s, u"key:Right"_s});
    row("left across a line break", words, {u"key:Down"_s, u"key:Home"_s, u"key:Left"_s});
    row("shift arrows select", words, {u"key:Right"_s, u"key:Shift+Right"_s, u"key:Shift+Right"_s});
    // Shift+End leaves the anchor at 0 and the caret at 22. Left must then go to the selection's
    // start, not one character back to 21.
    row("arrow collapses a selection to its edge", words, {u"key:Shift+End"_s, u"key:Left"_s});
    // The anchor is at 22 and the caret at 20, so Right must go to 22, not to 21: the edge counts,
    // not the caret.
    row("right arrow collapses to the far edge", words,
        {u"key:End"_s, u"key:Shift+Left"_s, u"key:Shift+Left"_s, u"key:Right"_s});
    row("word moves", words,
        {u"key:Ctrl+Right"_s, u"key:Ctrl+Right"_s, u"key:Ctrl+Right"_s, u"key:Ctrl+Right"_s,
         u"key:Ctrl+Right"_s, u"key:Ctrl+Right"_s, u"key:Ctrl+Right"_s});
    row("word moves back", words,
        {u"key:Ctrl+End"_s, u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s,
         u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s, u"key:Ctrl+Left"_s});
    row("shift word selection", words, {u"key:Ctrl+Shift+Right"_s, u"key:Ctrl+Shift+Right"_s});
    row("home and end", words, {u"key:End"_s, u"type:!"_s, u"key:Home"_s, u"type:?"_s});
    row("shift home and end", words, {u"click:5"_s, u"key:Shift+End"_s});
    row("shift home", words, {u"click:5"_s, u"key:Shift+Home"_s});
    row("ctrl home and end", words, {u"key:Ctrl+End"_s, u"key:Ctrl+Shift+Home"_s});
    // End on the 11-character line sets the column. The shorter "three" stops the caret at its
    // end, and the next Down must still aim for the old column, not for the end of "three".
    row("down keeps the column", lines,
        {u"key:Down"_s, u"key:End"_s, u"key:Down"_s, u"key:Down"_s, u"key:Down"_s});
    row("up keeps the column", lines, {u"key:Ctrl+End"_s, u"key:Up"_s, u"key:Up"_s, u"key:Up"_s});
    row("up on the first line", lines, {u"key:Right"_s, u"key:Up"_s});
    row("down on the last line", lines, {u"key:Ctrl+End"_s, u"key:Left"_s, u"key:Down"_s});
    row("shift down selects", lines, {u"key:Right"_s, u"key:Shift+Down"_s, u"key:Shift+Down"_s});
    row("page down and up", lines, {u"key:PgDown"_s, u"key:PgDown"_s, u"key:PgUp"_s});
    row("shift page down", lines, {u"key:Shift+PgDown"_s});
    row("backspace", words, {u"click:7"_s, u"key:Backspace"_s, u"key:Backspace"_s});
    // The break is two characters in the view's text and one in Qt's document. One key press has
    // to take both, or a lone CR or LF stays behind and the texts differ.
    row("backspace joins lines", words, {u"key:Down"_s, u"key:Home"_s, u"key:Backspace"_s});
    row("delete", words, {u"click:3"_s, u"key:Delete"_s, u"key:Delete"_s});
    row("delete joins lines", words, {u"key:End"_s, u"key:Delete"_s});
    row("backspace at the start does nothing", words, {u"key:Backspace"_s});
    row("delete at the end does nothing", words, {u"key:Ctrl+End"_s, u"key:Delete"_s});
    row("ctrl backspace", words, {u"click:12"_s, u"key:Ctrl+Backspace"_s});
    row("ctrl delete", words, {u"click:4"_s, u"key:Ctrl+Delete"_s});
    row("enter", words, {u"click:3"_s, u"key:Return"_s, u"type:x"_s});
    row("backspace removes a selection", words, {u"key:Shift+End"_s, u"key:Backspace"_s});
    row("typing replaces a selection", words, {u"key:Shift+Ctrl+Right"_s, u"type:new"_s});
    row("select all and type", words, {u"key:Ctrl+A"_s, u"type:z"_s});
    // Characters typed in one go form one undo step, so a single Ctrl+Z takes away all of abc.
    row("undo typing", words, {u"type:abc"_s, u"key:Ctrl+Z"_s});
    row("undo typing then redo", words, {u"type:abc"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s});
    // Two backspaces from 10 remove the a at 9 and the b at 8. They lie side by side, so one
    // Ctrl+Z brings both back.
    row("undo backspaces", words,
        {u"click:10"_s, u"key:Backspace"_s, u"key:Backspace"_s, u"key:Ctrl+Z"_s});
    row("undo deletes", words, {u"click:2"_s, u"key:Delete"_s, u"key:Delete"_s, u"key:Ctrl+Z"_s});
    row("undo enter and typing", words,
        {u"type:ab"_s, u"key:Return"_s, u"type:cd"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Z"_s});
    row("undo all steps", words,
        {u"type:ab"_s, u"key:Return"_s, u"type:cd"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Z"_s,
         u"key:Ctrl+Z"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s});
    row("undo a replaced selection", words, {u"key:Shift+End"_s, u"type:xy"_s, u"key:Ctrl+Z"_s});
    row("undo the replacement too", words,
        {u"key:Shift+End"_s, u"type:xy"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Z"_s});
    // Right moves the caret over the f, so cd does not follow on from ab and must be a step of its
    // own: after the undo the text starts with "abfoo".
    row("undo after moving", words, {u"type:ab"_s, u"key:Right"_s, u"type:cd"_s, u"key:Ctrl+Z"_s});
    // After the new c there is nothing left to redo, so the last key must leave the text starting
    // with "cfoo" and not bring ab back.
    row("typing after undo drops redo", words,
        {u"type:ab"_s, u"key:Ctrl+Z"_s, u"type:c"_s, u"key:Ctrl+Shift+Z"_s});
    // Both boxes use the one system clipboard, so a paste in either may read what the other has
    // just put there.
    row("cut and paste", words,
        {u"key:Shift+End"_s, u"key:Ctrl+X"_s, u"key:Ctrl+End"_s, u"key:Ctrl+V"_s});
    row("copy and paste", words,
        {u"key:Ctrl+Shift+Right"_s, u"key:Ctrl+C"_s, u"key:Down"_s, u"key:Ctrl+V"_s,
         u"key:Ctrl+V"_s});
    // Not at the very start: undoing an insertion at position 0 leaves Qt's caret at the start
    // of the second paragraph, which is no behaviour to copy.
    row("paste lines then undo", words,
        {u"key:Down"_s, u"key:Shift+Down"_s, u"key:Ctrl+C"_s, u"click:4"_s, u"key:Ctrl+V"_s,
         u"key:Ctrl+Z"_s});
    row("paste over a selection then undo", words,
        {u"key:Ctrl+Shift+Right"_s, u"key:Ctrl+C"_s, u"click:13"_s, u"key:Shift+End"_s,
         u"key:Ctrl+V"_s, u"key:Ctrl+Z"_s});
    row("click", words, {u"click:9"_s});
    row("click on the second line", words, {u"click:30"_s});
    row("shift click extends", words, {u"click:2"_s, u"shiftclick:27"_s});
    row("drag selects", words, {u"drag:3-14"_s});
    // The anchor stays at the later end and the caret goes to the earlier one. Comparing only the
    // two ends of the selection would not tell this from a forward drag.
    row("drag backwards", words, {u"drag:30-5"_s});
    row("double click a word", words, {u"dclick:14"_s});
    row("double click punctuation", words, {u"dclick:7"_s});
    // Position 13 lies between the blank and the q of qux, so the choice between the two sides
    // shows here.
    row("double click at a word's start", words, {u"dclick:13"_s});
    row("double click then type", words, {u"dclick:1"_s, u"type:w"_s});
    row("triple click selects the line", words, {u"tclick:27"_s});
    // No break follows this line that a selection of the whole line could take in, unlike in the
    // row above.
    row("triple click on the last line", words, {u"tclick:42"_s});
    row("shift ctrl end from the middle", words, {u"click:9"_s, u"key:Ctrl+Shift+End"_s});
    row("page up at the top", lines, {u"key:Right"_s, u"key:PgUp"_s});
    row("cut with nothing selected", words, {u"click:3"_s, u"key:Ctrl+X"_s});
    // The anchor is at 12 and the caret at 10, so Z replaces "z)" and the line starts with
    // "foo.bar(baZ qux".
    row("typing after a shift-selection backwards", words,
        {u"click:12"_s, u"key:Shift+Left"_s, u"key:Shift+Left"_s, u"type:Z"_s});
    row("undo a cut", words, {u"key:Shift+End"_s, u"key:Ctrl+X"_s, u"key:Ctrl+Z"_s});
    row("redo a delete", words,
        {u"click:5"_s, u"key:Delete"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s});
    // The text is one paragraph, so Down, Up and End have to go by the lines as drawn. The row
    // holds only while both boxes wrap at the same blanks.
    row("down in a wrapped paragraph",
        u"alpha beta gamma delta epsilon zeta eta theta iota "
        "kappa lambda mu nu xi omicron pi rho sigma tau"_s,
        {u"key:Right"_s, u"key:Down"_s, u"key:Down"_s, u"key:End"_s, u"key:Up"_s});
    // With lone LFs a position is the same number in both boxes. Down goes to 3, End to 5 and
    // Right to 6, the start of "ef"; x goes in and out again, and the last Backspace removes the
    // LF, which leaves "ab\ncdef".
    row("lf line breaks", u"ab\ncd\nef"_s,
        {u"key:Down"_s, u"key:End"_s, u"key:Right"_s, u"type:x"_s, u"key:Backspace"_s,
         u"key:Backspace"_s});
}

void FastTextViewTest::sameAsQtsBox()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
    // The clipboard outlives a row. What an earlier row copied must not reach this one.
    QGuiApplication::clipboard()->clear();
    Pair pair(text);
    for (const QString& step : steps) {
        pair.apply(step);
        // Comparing after each step makes the first step that differs fail, before later steps can
        // hide or blur the difference.
        const QString viewText = pair.view->text();
        const QTextCursor oracle = pair.oracle->textCursor();
        QCOMPARE(withLf(viewText), pair.oracle->toPlainText());
        // The view counts CR and LF as two characters, Qt's document counts the break as one. In
        // the first text above, 24 in the view stands for 23 in Qt's box.
        QCOMPARE(logicalPosition(viewText, pair.view->cursorPosition()), oracle.position());
        // The anchor tells a backward selection from a forward one, and an empty selection, where
        // it equals the caret, from one that is left standing.
        QCOMPARE(logicalPosition(viewText, pair.view->anchorPosition()), oracle.anchor());
    }
}

void FastTextViewTest::sameAsQtsBoxOnRandomKeys_data()
{
    QTest::addColumn<QStringList>("steps");
    // Keys whose outcome does not hang on where lines wrap, in random order.
    const QStringList moves{
        u"key:Left"_s,      u"key:Right"_s,          u"key:Home"_s,       u"key:End"_s,
        u"key:Up"_s,        u"key:Down"_s,           u"key:Shift+Left"_s, u"key:Shift+Right"_s,
        u"key:Ctrl+Left"_s, u"key:Ctrl+Right"_s,     u"key:Shift+End"_s,  u"key:Shift+Home"_s,
        u"key:Ctrl+End"_s,  u"key:Ctrl+Shift+Left"_s};
    // The letter, the blank and the full stop make new word edges for the Ctrl keys to meet later
    // in the sequence.
    const QStringList typing{u"type:a"_s, u"type: "_s, u"type:."_s, u"key:Return"_s};
    const QStringList removing{u"key:Backspace"_s, u"key:Delete"_s, u"key:Ctrl+Backspace"_s,
                               u"key:Ctrl+Delete"_s};
    const QStringList undoing{u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s};
    // Adding the lists makes one pool of 14 + 4 + 4 = 22 steps, from which the test draws with
    // equal chance. Listing a step twice would double its share.
    QTest::newRow("moving, typing and removing") << moves + typing + removing;
    // Undo without removals and line breaks. Qt makes one undo step of removals only where the
    // removed characters lie side by side in its document's inner buffer, where typed text goes
    // to the end, and after a line break its history can hold a step that only puts the caret
    // back; the view makes one step of removals side by side in the text, and each of its steps
    // changes the text.
    const QStringList characters{u"type:a"_s, u"type: "_s, u"type:."_s};
    QTest::newRow("moving, typing, undo and redo") << moves + characters + undoing;
}

void FastTextViewTest::sameAsQtsBoxOnRandomKeys()
{
    QFETCH(QStringList, steps);
    // The fixed seed gives the same sequences on each run, so a failure comes back. Adding,
    // removing or reordering steps in the data changes the sequences drawn after it.
    QRandomGenerator random(77);
    // One pair serves all 300 sequences, so the undo history is not fresh at the start of each: an
    // undo can reach behind the text set there.
    Pair pair{QString()};
    for (int sequence = 0; sequence < 300; ++sequence) {
        const QString start = u"ab, cd.ef\r\n(gh) ij"_s;
        // Qt's box needs a set text that can be undone, since the view records its own setText()
        // as an undo step. Otherwise Ctrl+Z soon after the start would part the two.
        setUndoably(pair.oracle, start);
        pair.view->setText(start);
        QStringList done;
        for (int i = 0; i < 15; ++i) {
            const QString step = steps[qsizetype(random.bounded(int(steps.size())))];
            done.append(step);
            pair.apply(step);
            const QString viewText = pair.view->text();
            const QTextCursor oracle = pair.oracle->textCursor();
            // The steps so far go into the message, as a random sequence has no row name to tell
            // it by. Steps of earlier sequences are not in it, though their undo history may still
            // play a part.
            const QByteArray what = done.join(u' ').toUtf8();
            QVERIFY2(withLf(viewText) == pair.oracle->toPlainText(), what.constData());
            QVERIFY2(logicalPosition(viewText, pair.view->cursorPosition()) == oracle.position(),
                     what.constData());
            QVERIFY2(logicalPosition(viewText, pair.view->anchorPosition()) == oracle.anchor(),
                     what.constData());
        }
    }
}

void FastTextViewTest::typedCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("accepted");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // AltGr arrives as Ctrl and Alt together, so a test for Ctrl alone would refuse the characters
    // typed with it.
    const Qt::KeyboardModifiers altGr = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("letter") << u"a"_s << none << true;
    // With Ctrl the letter is a shortcut, not text, even when the key event carries the character.
    QTest::newRow("letter, Ctrl") << u"a"_s << ctrl << false;
    QTest::newRow("letter, Ctrl+Shift") << u"A"_s << ctrlShift << false;
    QTest::newRow("letter, AltGr") << u"@"_s << altGr << true;
    QTest::newRow("zero width non-joiner") << u"\u200C"_s << none << true;
    // Format characters go in whatever the modifiers are, since some keyboard layouts type them
    // with Ctrl+Shift. The check for them therefore has to come before the one that refuses Ctrl.
    QTest::newRow("zero width non-joiner, Ctrl+Shift") << u"\u200C"_s << ctrlShift << true;
    QTest::newRow("zero width joiner") << u"\u200D"_s << none << true;
    QTest::newRow("zero width joiner, Ctrl") << u"\u200D"_s << ctrl << true;
    QTest::newRow("left-to-right mark") << u"\u200E"_s << none << true;
    QTest::newRow("right-to-left mark, Ctrl+Shift") << u"\u200F"_s << ctrlShift << true;
    QTest::newRow("soft hyphen") << u"\u00AD"_s << none << true;
    QTest::newRow("private use") << u"\uE000"_s << none << true;
    // One typed character that takes two QChars. Both halves must go in, and neither may be
    // refused by a look at it alone.
    QTest::newRow("surrogate pair") << u"\U0001F600"_s << none << true;
    // Control characters are refused even without a modifier. Keys such as Escape and Return carry
    // such a character as their text.
    QTest::newRow("control character") << u"\u0007"_s << none << false;
    QTest::newRow("escape") << u"\u001B"_s << none << false;
}

void FastTextViewTest::readOnly_changesNothing()
{
    FastTextView view;
    // Set before the text on purpose: read-only stops the user's edits, while the program's
    // setText() must still go through, as the comparison with xy shows.
    view.setReadOnly(true);
    view.setText(u"xy"_s);
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    QTest::keyClicks(&view, u"ab"_s);
    // A format character is accepted under any modifier in an editable box, so it gets its own try
    // here.
    QKeyEvent joiner(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"\u200C"_s);
    QApplication::sendEvent(&view, &joiner);
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Delete}) {
        // Cut and Delete need a selection to have something to remove. Without one they would
        // leave the text alone in an editable box too.
        view.selectAll();
        const QKeySequence sequence(key);
        QTest::keySequence(&view, sequence);
    }
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Return);
    // Committed text comes as an event of its own and not as a key press, so a guard in the key
    // handling alone would miss it.
    QInputMethodEvent commit;
    commit.setCommitString(u"ime"_s);
    QApplication::sendEvent(&view, &commit);
    // Assistive tools edit through this interface, past keys and input methods, which makes it one
    // more way in that must heed read-only.
    auto* accessible = QAccessible::queryAccessibleInterface(&view);
    accessible->editableTextInterface()->insertText(0, u"at"_s);
    accessible->setText(QAccessible::Value, u"set"_s);
    QCOMPARE(view.text(), u"xy"_s);
    QVERIFY(accessible->state().readOnly && !accessible->state().editable);
    // Copying still works.
    view.selectAll();
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"xy"_s);
}

void FastTextViewTest::typedCharacters()
{
    QFETCH(QString, typed);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, accepted);
    FastTextView view;
    view.setText(u"xy"_s);
    // The caret stands between x and y, so an accepted character shows in the middle: a gives xay,
    // a refused one leaves xy.
    view.setSelection(1, 1);
    // Key_unknown matches no editing key or shortcut, so only the event's text and modifiers
    // decide the outcome.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, typed);
    QApplication::sendEvent(&view, &press);
    QCOMPARE(view.text(), accepted ? QString(u"x"_s + typed + u"y"_s) : u"xy"_s);
}

void FastTextViewTest::primarySelection_sameAsQtsBox()
{
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        QSKIP("This platform has no primary selection (X11 has one).");
    }
    Pair pair(u"foo.bar(baz) qux\r\nsecond line"_s);
    // Selecting is enough to fill the primary selection, with no copy. The first line is 16
    // characters long, and its break stays out of the selection.
    pair.apply(u"key:Shift+End"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), u"foo.bar(baz) qux"_s);
    // The middle click pastes the primary selection at the place clicked, here in the second line,
    // and not at the caret.
    pair.apply(u"middle:24"_s);
    QCOMPARE(withLf(pair.view->text()), pair.oracle->toPlainText());
    QCOMPARE(logicalPosition(pair.view->text(), pair.view->cursorPosition()),
             pair.oracle->textCursor().position());
}

void FastTextViewTest::contextMenu_sameAsQtsBox()
{
    // These steps give the menu entries something to act on: typing x over the selected text makes
    // an undo step, Shift+Home selects the x again, and the clipboard holds text to paste.
    Pair pair(u"some text"_s);
    pair.apply(u"key:Shift+End"_s);
    pair.apply(u"type:x"_s);
    pair.apply(u"key:Shift+Home"_s);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    // The caller owns a menu made this way, hence the unique_ptr.
    std::unique_ptr<QMenu> oracle(pair.oracle->createStandardContextMenu());
    std::unique_ptr<QMenu> view(pair.view->createStandardContextMenu());
    // Reduces a menu to its labels, on/off states and separators in order, so a missing, moved or
    // wrongly enabled entry makes the lists differ.
    const auto describe = [](QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            items.append(action->isSeparator()
                             ? u"-"_s
                             : action->text() + (action->isEnabled() ? u" on"_s : u" off"_s));
        }
        return items;
    };
    QCOMPARE(describe(view.get()), describe(oracle.get()));
}

void FastTextViewTest::inputMethod_sameAsQtsBox()
{
    Pair pair(u"ab"_s);
    pair.apply(u"key:End"_s);
    for (QWidget* box : {static_cast<QWidget*>(pair.oracle), static_cast<QWidget*>(pair.view)}) {
        // Preedit text is shown at the caret but is not part of the text, so ka must be gone once
        // the commit below arrives.
        QInputMethodEvent preedit(u"ka"_s, {});
        QApplication::sendEvent(box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(u"か"_s);
        QApplication::sendEvent(box, &commit);
        QInputMethodEvent replace;
        // The start counts from the caret. The text is "abか" with the caret at 3, so -2 and a
        // length of 1 mean the character at 1, and "aXか" is left.
        replace.setCommitString(u"X"_s, -2, 1); // replaces the a
        QApplication::sendEvent(box, &replace);
    }
    // No line break occurs in this test, so texts and positions compare as they are.
    QCOMPARE(pair.view->text(), pair.oracle->toPlainText());
    QCOMPARE(pair.view->cursorPosition(), pair.oracle->textCursor().position());
    QCOMPARE(pair.view->inputMethodQuery(Qt::ImSurroundingText),
             pair.oracle->inputMethodQuery(Qt::ImSurroundingText));
    // This position counts within the surrounding text compared above, so an input method needs
    // the two to fit each other.
    QCOMPARE(pair.view->inputMethodQuery(Qt::ImCursorPosition),
             pair.oracle->inputMethodQuery(Qt::ImCursorPosition));
}

QTEST_MAIN(FastTextViewTest)
#include "test_fast_text_view.moc"

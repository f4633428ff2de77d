/*
 * Checks TextEditor, and the EditHistory behind its undo, by direct calls. The table test prepares
 * an editor with calls written as strings, which perform() turns into real ones, then makes one
 * more call and compares both the TextChange it returns and the text, caret and anchor left
 * behind. The other tests follow the history: texts set whole, the buffers they occupy, the budget
 * for what is held, and the texts handed to a callback once forgotten. Each test builds its own
 * editor or history, so nothing carries over between rows.
 */
#include <textview/model/text_editor.h>

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// The editing state without a window: what each call changes and reports, and the undo steps.
class TextEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void call_reportsOneChange_data();
    void call_reportsOneChange();
    void setText_isOneUndoStep();
    void history_sharesNoBufferWithTheText();
    void history_forgetsTheOldestBeyondItsBudget();
    void history_handsOnWhatItForgets_data();
    void history_handsOnWhatItForgets();
};

namespace {

// A call on the editor, written "kind:argument".
TextChange perform(TextEditor& editor, const QString& call)
{
    // The kind ends at the first colon and the argument is all that follows, so it may hold colons
    // of its own. A call without a colon, such as "undo", gets an empty argument.
    const QString kind = call.section(u':', 0, 0);
    const QString argument = call.section(u':', 1);
    if (kind == u"type") {
        return editor.type(argument);
    }
    // Unlike typing, which joins the typing before it, this is an undo step of its own; the row
    // "undo a paste alone" depends on the difference.
    if (kind == u"paste") {
        return editor.insertStep(argument);
    }
    if (kind == u"break") {
        return editor.insertBreak();
    }
    if (kind == u"backspace") {
        return editor.remove(CaretMove::PreviousCharacter);
    }
    if (kind == u"delete") {
        return editor.remove(CaretMove::NextCharacter);
    }
    if (kind == u"deleteword") {
        return editor.remove(CaretMove::NextWord);
    }
    if (kind == u"right") {
        return editor.move(CaretMove::NextCharacter, false);
    }
    if (kind == u"shiftend") {
        return editor.move(CaretMove::EndOfParagraph, true);
    }
    // The anchor comes first, then the caret: "select:4-0" leaves the caret at 0 with the anchor
    // at 4.
    if (kind == u"select") {
        return editor.select(argument.section(u'-', 0, 0).toLongLong(),
                             argument.section(u'-', 1).toLongLong());
    }
    if (kind == u"undo") {
        return editor.undo();
    }
    if (kind == u"redo") {
        return editor.redo();
    }
    if (kind == u"set") {
        return editor.setText(argument);
    }
    if (kind == u"commit") { // start,length,text
        // The start counts from the caret, so it may be negative. The split is at every comma, so
        // a text with a comma in it would be cut short.
        const QStringList parts = argument.split(u',');
        return editor.commitInput(parts[0].toLongLong(), parts[1].toLongLong(), parts[2]);
    }
    // A misspelt call in a table ends the program, rather than passing for a call that changed
    // nothing.
    qFatal("unknown call");
}

} // namespace

void TextEditorTest::call_reportsOneChange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("call");
    // What the record says: caret and anchor before, and the edit as "position|removed|inserted".
    QTest::addColumn<qsizetype>("oldCursor");
    QTest::addColumn<qsizetype>("oldAnchor");
    // An empty string stands for a call that edits nothing.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<qsizetype>("cursor");
    QTest::addColumn<qsizetype>("anchor");

    // The letters are at 0, 1, 4 and 5, the CR at 2 and the LF at 3, and the end is 6.
    const QString ab = u"ab\r\ncd"_s;
    QTest::newRow("typing at the caret")
        << ab << QStringList{u"select:1-1"_s} << u"type:x"_s << qsizetype(1) << qsizetype(1)
        << u"1||x"_s << u"axb\r\ncd"_s << qsizetype(2) << qsizetype(2);
    // The caret is before the anchor, and the edit still starts at the lower end, 0.
    QTest::newRow("typing over a selection")
        << ab << QStringList{u"select:4-0"_s} << u"type:y"_s << qsizetype(0) << qsizetype(4)
        << u"0|ab\r\n|y"_s << u"ycd"_s << qsizetype(1) << qsizetype(1);
    // The five typed characters become seven, as the lone LF and the lone CR each turn into two,
    // so the caret goes from 6 to 13.
    QTest::newRow("typed line breaks go in as CR LF")
        << ab << QStringList{u"select:6-6"_s} << u"type:e\nf\rg"_s << qsizetype(6) << qsizetype(6)
        << u"6||e\r\nf\r\ng"_s << u"ab\r\ncde\r\nf\r\ng"_s << qsizetype(13) << qsizetype(13);
    QTest::newRow("a line break") << ab << QStringList{u"select:1-1"_s} << u"break"_s
                                  << qsizetype(1) << qsizetype(1) << u"1||\r\n"_s
                                  << u"a\r\nb\r\ncd"_s << qsizetype(3) << qsizetype(3);
    QTest::newRow("backspace after a line break takes all of it")
        << ab << QStringList{u"select:4-4"_s} << u"backspace"_s << qsizetype(4) << qsizetype(4)
        << u"2|\r\n|"_s << u"abcd"_s << qsizetype(2) << qsizetype(2);
    // The mark U+0301 combines with the e, so one delete removes two code units.
    QTest::newRow("delete before a mark takes the letter and the mark")
        << u"e\u0301x"_s << QStringList{} << u"delete"_s << qsizetype(0) << qsizetype(0)
        << u"0|e\u0301|"_s << u"x"_s << qsizetype(0) << qsizetype(0);
    QTest::newRow("delete at the end changes nothing")
        << ab << QStringList{u"select:6-6"_s} << u"delete"_s << qsizetype(6) << qsizetype(6)
        << QString() << ab << qsizetype(6) << qsizetype(6);
    QTest::newRow("delete a word")
        << u"one two"_s << QStringList{} << u"deleteword"_s << qsizetype(0) << qsizetype(0)
        << u"0|one |"_s << u"two"_s << qsizetype(0) << qsizetype(0);
    // The caret is already at the right edge, 1, so it stays there and only the anchor moves; a
    // plain step would have gone to 2.
    QTest::newRow("an arrow with a selection goes to its edge")
        << ab << QStringList{u"select:0-1"_s} << u"right"_s << qsizetype(1) << qsizetype(0)
        << QString() << ab << qsizetype(1) << qsizetype(1);
    // Position 3 lies between the CR and the LF, so both ends go back to 2. The old caret and
    // anchor are 0 because setting the text puts them there.
    QTest::newRow("a selection keeps off the inside of CR LF")
        << ab << QStringList{} << u"select:3-3"_s << qsizetype(0) << qsizetype(0) << QString() << ab
        << qsizetype(2) << qsizetype(2);
    // The end of the paragraph is before its line break, so the caret stops at 2.
    QTest::newRow("shift end keeps the anchor")
        << ab << QStringList{u"select:1-1"_s} << u"shiftend"_s << qsizetype(1) << qsizetype(1)
        << QString() << ab << qsizetype(2) << qsizetype(1);
    // The two typed letters come back as one edit that removes "xy", not as two.
    QTest::newRow("undo typing in a row in one step")
        << ab << QStringList{u"type:x"_s, u"type:y"_s} << u"undo"_s << qsizetype(2) << qsizetype(2)
        << u"0|xy|"_s << ab << qsizetype(0) << qsizetype(0);
    // Only the pasted P is taken back, and the x typed before it stays.
    QTest::newRow("undo a paste alone")
        << ab << QStringList{u"type:x"_s, u"paste:P"_s} << u"undo"_s << qsizetype(2) << qsizetype(2)
        << u"1|P|"_s << u"xab\r\ncd"_s << qsizetype(1) << qsizetype(1);
    QTest::newRow("redo") << ab << QStringList{u"type:x"_s, u"undo"_s} << u"redo"_s << qsizetype(0)
                          << qsizetype(0) << u"0||x"_s << u"xab\r\ncd"_s << qsizetype(1)
                          << qsizetype(1);
    // Start -1 from the caret at 2 gives position 1, and length 1 takes the b.
    QTest::newRow("an input method's commit replaces before the caret")
        << ab << QStringList{u"select:2-2"_s} << u"commit:-1,1,B"_s << qsizetype(2) << qsizetype(2)
        << u"1|b|B"_s << u"aB\r\ncd"_s << qsizetype(2) << qsizetype(2);
}

void TextEditorTest::call_reportsOneChange()
{
    QFETCH(QString, text);
    QFETCH(QStringList, before);
    QFETCH(QString, call);
    QFETCH(qsizetype, oldCursor);
    QFETCH(qsizetype, oldAnchor);
    QFETCH(QString, edit);
    QFETCH(QString, after);
    QFETCH(qsizetype, cursor);
    QFETCH(qsizetype, anchor);

    TextEditor editor;
    // This is an undo step too. The rows that undo type something first, so it is the typing or
    // the paste they take back, and the record never says that the whole text changed.
    editor.setText(text);
    for (const QString& step : before) {
        perform(editor, step);
    }
    const TextChange change = perform(editor, call);
    QCOMPARE(change.oldCursor, oldCursor);
    QCOMPARE(change.oldAnchor, oldAnchor);
    QCOMPARE(change.edited, !edit.isEmpty());
    QVERIFY(!change.whole);
    // Position and texts are compared only for a call that edited.
    if (change.edited) {
        QCOMPARE(QString::number(change.position) + u'|' + change.removed + u'|' + change.inserted,
                 edit);
    }
    QCOMPARE(editor.text(), after);
    QCOMPARE(editor.cursor(), cursor);
    QCOMPARE(editor.anchor(), anchor);
}

// Three steps pile up here: the first text over the empty one, the typed semicolon, and the second
// text. The undos at the end walk back through all of them.
void TextEditorTest::setText_isOneUndoStep()
{
    TextEditor editor;
    editor.setText(u"Add(string, string)"_s);
    editor.moveTo(editor.text().size(), false);
    editor.type(u";"_s);
    const TextChange set = editor.setText(u"Add(1, 2)"_s);
    QVERIFY(set.edited && set.whole);
    QCOMPARE(editor.cursor(), 0);

    const TextChange undone = editor.undo();
    QVERIFY(undone.edited && undone.whole);
    QCOMPARE(editor.text(), u"Add(string, string);"_s);
    // Undoing a whole text must keep the newer one for Redo, even though the older text is back in
    // the editor.
    QVERIFY(editor.canRedo());
    editor.redo();
    QCOMPARE(editor.text(), u"Add(1, 2)"_s);
    // The history before the text was set is still there.
    editor.undo();
    // The first of these two undos takes back the second text, and this one the semicolon.
    editor.undo();
    QCOMPARE(editor.text(), u"Add(string, string)"_s);
    // Even the first text, set in an empty editor, is a step, so one more undo leads to the empty
    // text.
    editor.undo();
    QCOMPARE(editor.text(), QString());
    QVERIFY(!editor.canUndo());
}

void TextEditorTest::history_sharesNoBufferWithTheText()
{
    // The text is held once: an edit after setting, undoing or redoing copies nothing whole.
    TextEditor editor;
    editor.setText(QString(100000, u'a'));
    editor.setText(QString(100000, u'b'));
    // isDetached() is true only while a single QString holds the buffer. If the history shared it,
    // the next edit would first copy all 100000 characters. The check also needs text() to give
    // the string itself, as a copy would count as a second holder.
    QVERIFY(editor.text().isDetached());
    editor.undo();
    QCOMPARE(editor.text().front(), u'a');
    QVERIFY(editor.text().isDetached());
    editor.redo();
    QCOMPARE(editor.text().front(), u'b');
    QVERIFY(editor.text().isDetached());
}

void TextEditorTest::history_forgetsTheOldestBeyondItsBudget()
{
    EditHistory history;
    // The division rounds down, so three such texts fit the budget and a fourth goes past it. All
    // four steps are given the same string, and each still counts with its full length.
    const QString third(EditHistory::heldBudget / 3, u'x');
    for (int k = 0; k < 4; ++k) {
        history.record({0, third.size(), 1, third, TextEdit::Kind::Whole});
    }
    int steps = 0;
    while (history.canUndo()) {
        history.undo();
        ++steps;
    }
    QCOMPARE(steps, 3);

    // However large, the latest step stays.
    EditHistory large;
    // Each step alone is twice the budget. The second pushes out the first but is kept itself, so
    // exactly one undo is left.
    const QString twice(EditHistory::heldBudget * 2, u'y');
    large.record({0, twice.size(), 1, twice, TextEdit::Kind::Whole});
    large.record({0, twice.size(), 1, twice, TextEdit::Kind::Whole});
    QVERIFY(large.canUndo());
    large.undo();
    QVERIFY(!large.canUndo());
}

void TextEditorTest::history_handsOnWhatItForgets_data()
{
    // Calls on the editor: "set:c" sets a text of a third of the history's budget, all c;
    // "clear:c" sets one while the text it replaces is too long to keep; "type:c", "undo",
    // "redo". What the history forgets, a letter a text; what Undo brings back from there, a
    // letter a step, "-" for the empty text.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("forgotten");
    QTest::addColumn<QString>("undoes");
    // Each set holds the text it replaced, so the fifth makes four thirds: a, b, c and d. The a
    // goes, and with it the step before it; the empty text that one held is not handed on, or a
    // "-" would follow.
    QTest::newRow("the oldest text past the budget")
        << QStringList{u"set:a"_s, u"set:b"_s, u"set:c"_s, u"set:d"_s, u"set:e"_s} << u"a"_s
        << u"dcb"_s;
    // After two undos the text is a, while b and c wait for Redo. Typing drops them, the one
    // nearest to the present text first.
    QTest::newRow("the undone texts a new step leaves nothing to redo")
        << QStringList{u"set:a"_s, u"set:b"_s, u"set:c"_s, u"undo"_s, u"undo"_s, u"type:x"_s}
        << u"bc"_s << u"a-"_s;
    QTest::newRow("the undone text a set replaces, the earlier ones kept")
        << QStringList{u"set:a"_s, u"set:b"_s, u"undo"_s, u"set:c"_s} << u"b"_s << u"a-"_s;
    // The b that "clear" replaces is neither kept nor handed on; only the a held by the earlier
    // step is.
    QTest::newRow("the whole history, cleared by a text too long to keep")
        << QStringList{u"set:a"_s, u"set:b"_s, u"clear:c"_s} << u"a"_s << QString();
    // Undo and Redo swap the held text with the present one, so nothing leaves the history.
    QTest::newRow("nothing while undone and redone")
        << QStringList{u"set:a"_s, u"set:b"_s, u"undo"_s, u"redo"_s, u"undo"_s, u"redo"_s}
        << QString() << u"a-"_s;
}

void TextEditorTest::history_handsOnWhatItForgets()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, forgotten);
    QFETCH(QString, undoes);
    const qsizetype third = EditHistory::heldBudget / 3;
    TextEditor editor;
    QString handed;
    bool shared = false;
    // The callback runs during the calls below and keeps a note of any text that had a second
    // holder, so one shared text among several fails the test.
    editor.setOnForgotten([&](QString text) {
        // Only a text nothing else reads may be written over by whoever takes it.
        shared = shared || !text.isDetached();
        // front() needs a text that is not empty, hence the separate sign.
        handed += text.isEmpty() ? u'-' : text.front();
    });
    for (const QString& call : calls) {
        const QChar letter = call.back();
        if (call.startsWith(u"set:")) {
            editor.setText(QString(third, letter));
        } else if (call.startsWith(u"clear:")) {
            // The limit is one character less than the length of the text being replaced, which is
            // just enough to make that text too long to keep.
            editor.setText(QString(third, letter), third - 1);
        } else if (call.startsWith(u"type:")) {
            editor.type(QString(letter));
        } else if (call == u"undo") {
            editor.undo();
        } else {
            editor.redo();
        }
    }
    // Compared before the undos below, so only the row's own calls count.
    QCOMPARE(handed, forgotten);
    QVERIFY(!shared);
    QString undone;
    // Undoing to the end shows which steps survived, newest first.
    while (editor.canUndo()) {
        editor.undo();
        undone += editor.text().isEmpty() ? u'-' : editor.text().front();
    }
    QCOMPARE(undone, undoes);
}

QTEST_MAIN(TextEditorTest)
#include "test_text_editor.moc"

// The one-line text box beside Qt's line edit: the same keys do the same, Return
// presses nothing, pasted line breaks stay, Tab selects the whole text, the caret stays in view.
#include <textview/line_view.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The tests do the same thing to both boxes and compare the results, so both start with the same
// text and size. The widgets are children of `window` and die with it, so the pointers hold only
// while the Boxes object lives.
struct Boxes {
    QWidget window;
    QPushButton* before;
    QLineEdit* oracle;
    LineView* view;

    explicit Boxes(const QString& text)
    {
        auto* layout = new QVBoxLayout(&window);
        // Tab follows the order in which the widgets are created: button, line edit, view.
        // tabFocus_selectsAll walks that chain, so the order matters here as well as in the
        // layout.
        before = new QPushButton(u"before"_s, &window);
        oracle = new QLineEdit(&window);
        // QLineEdit cuts its text at 32767 characters by default; without that limit both boxes
        // hold the same text at any length.
        oracle->setMaxLength(std::numeric_limits<int>::max());
        view = new LineView(&window);
        for (QWidget* box : {static_cast<QWidget*>(oracle), static_cast<QWidget*>(view)}) {
            box->setFixedSize(300, 25);
        }
        layout->addWidget(before);
        layout->addWidget(oracle);
        layout->addWidget(view);
        oracle->setText(text);
        view->setText(text);
        window.show();
    }
};

// Sends the key and says whether the box took it.
bool press(QWidget* box, const QKeySequence& key)
{
    // Only the first combination of a sequence is sent.
    const QKeyCombination combination = key[0];
    // Return and Enter carry "\r" as a real key press does. Other keys carry no text, so a plain
    // letter sent this way would type nothing.
    QKeyEvent event(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(),
                    combination.key() == Qt::Key_Return || combination.key() == Qt::Key_Enter
                        ? u"\r"_s
                        : QString());
    QApplication::sendEvent(box, &event);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(box, &release);
    // A key the box ignores goes on to its parent, a plain QWidget that ignores it too, so the
    // flag still tells what the box did.
    return event.isAccepted();
}

} // namespace

class OneLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_sameAsQtsLineEdit_data();
    void keys_sameAsQtsLineEdit();
    void paste_keepsLineBreaksAsQtsLineEdit();
    void tabFocus_selectsAll();
    void longLine_caretStaysInView_data();
    void longLine_caretStaysInView();
};

void OneLineTest::keys_sameAsQtsLineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("taken"); // 1 taken, 0 left to the window, -1 as the platform has it

    const QString text = u"one two three"_s;
    QTest::newRow("Return presses nothing") << text << 4 << u"Return"_s << 0;
    QTest::newRow("Enter presses nothing") << text << 4 << u"Enter"_s << 0;
    QTest::newRow("Shift+Return presses nothing") << text << 4 << u"Shift+Return"_s << 0;
    QTest::newRow("Up is left to the window") << text << 4 << u"Up"_s << 0;
    QTest::newRow("Down is left to the window") << text << 4 << u"Down"_s << 0;
    QTest::newRow("PgDown is left to the window") << text << 4 << u"PgDown"_s << 0;
    QTest::newRow("Home goes to the start") << text << 6 << u"Home"_s << 1;
    QTest::newRow("End goes to the end") << text << 2 << u"End"_s << 1;
    // The caret is at 7, inside "two". Home must go to 0, past the line break, and not stop at 5
    // where "two" starts.
    QTest::newRow("Home in a text with a line break") << u"one\r\ntwo"_s << 7 << u"Home"_s << 1;
    QTest::newRow("End in a text with a line break") << u"one\ntwo"_s << 1 << u"End"_s << 1;
    QTest::newRow("Shift+Home selects to the start") << text << 6 << u"Shift+Home"_s << 1;
    // Qt binds Ctrl+K on some platforms only, so this row just asks that both boxes agree.
    QTest::newRow("Ctrl+K as the platform has it") << text << 4 << u"Ctrl+K"_s << -1;
    // From 9, just after the "t" of "three", the caret goes to 8.
    QTest::newRow("Ctrl+Left goes a word back") << text << 9 << u"Ctrl+Left"_s << 1;
    QTest::newRow("Backspace") << text << 4 << u"Backspace"_s << 1;
}

void OneLineTest::keys_sameAsQtsLineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, key);
    QFETCH(int, taken);

    Boxes boxes(text);
    boxes.oracle->setCursorPosition(caret);
    boxes.view->setSelection(caret, caret);
    const QKeySequence sequence = QKeySequence::fromString(key);
    const bool oracleTook = press(boxes.oracle, sequence);
    // Checks the line edit itself against the row, so that a key both boxes treat in the same
    // unexpected way does not pass.
    if (taken >= 0) {
        QCOMPARE(oracleTook, taken == 1);
    }
    QCOMPARE(press(boxes.view, sequence), oracleTook);
    QCOMPARE(boxes.view->text(), boxes.oracle->text());
    QCOMPARE(boxes.view->cursorPosition(), boxes.oracle->cursorPosition());
    QCOMPARE(boxes.view->selectedText(), boxes.oracle->selectedText());
}

void OneLineTest::paste_keepsLineBreaksAsQtsLineEdit()
{
    Boxes boxes(u"xy"_s);
    boxes.oracle->setCursorPosition(1);
    boxes.view->setSelection(1, 1);
    // Holds each kind of break: "\r\n", "\n", "\r" and the paragraph separator.
    QGuiApplication::clipboard()->setText(u"a\r\nb\nc\rd\u2029e"_s);
    boxes.oracle->paste();
    boxes.view->paste();
    QCOMPARE(boxes.oracle->text(), u"xa\r\nb\nc\rd\u2029ey"_s);
    QCOMPARE(boxes.view->text(), boxes.oracle->text());
}

void OneLineTest::tabFocus_selectsAll()
{
    Boxes boxes(u"all of it"_s);
    // Focus changes and Tab need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
    boxes.before->setFocus();
    QTest::keyClick(boxes.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), boxes.oracle);
    QCOMPARE(boxes.oracle->selectedText(), u"all of it"_s);
    QTest::keyClick(boxes.oracle, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), boxes.view);
    QCOMPARE(boxes.view->selectedText(), u"all of it"_s);
    // Leaving a box takes its selection away, as leaving Qt's line edit does.
    QVERIFY(!boxes.oracle->hasSelectedText());
    // The view is last in the chain, so Tab goes round to the button. Both boxes have then been
    // left by Tab with everything selected, which makes their carets comparable.
    QTest::keyClick(boxes.view, Qt::Key_Tab);
    QVERIFY(!boxes.view->hasSelection());
    QCOMPARE(boxes.view->cursorPosition(), boxes.oracle->cursorPosition());

    // A click brings the focus without selecting.
    boxes.before->setFocus();
    // Starts without a selection, so one found after the click could only come from the click or
    // the focus.
    boxes.view->setSelection(2, 2);
    QTest::mouseClick(boxes.view->viewport(), Qt::LeftButton, {}, QPoint(5, 10));
    QCOMPARE(QApplication::focusWidget(), boxes.view);
    QVERIFY(!boxes.view->hasSelection());
}

void OneLineTest::longLine_caretStaysInView_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("wider than the box") << 500;
    // 12305 characters, which ends 17 past a multiple of 4096.
    QTest::newRow("longer than a row of the view") << 3 * 4096 + 17;
}

void OneLineTest::longLine_caretStaysInView()
{
    QFETCH(int, length);
    Boxes boxes(QString(length, u'w'));
    QVERIFY(QTest::qWaitForWindowExposed(&boxes.window));
    FastTextView* view = boxes.view;
    view->setFocus();
    const QRect inside = view->viewport()->rect();
    // Each key starts where the last one left the caret. With 500 characters it goes to 500, 499,
    // 0, 1 and 500 again, so both long jumps and single steps at either end are covered.
    for (const QString& key : {u"End"_s, u"Left"_s, u"Home"_s, u"Right"_s, u"Ctrl+End"_s}) {
        press(view, QKeySequence::fromString(key));
        const QRect caret = view->cursorRect();
        // Only the centre has to be inside; an edge of the caret may stick out.
        QVERIFY2(inside.contains(caret.center()), qPrintable(key));
        // What a click at the caret gives is where the caret is.
        QCOMPARE(view->positionAt(caret.center()), view->cursorPosition());
    }
    // A caret that never moved could pass the checks above; this shows that the last key took it
    // to the end.
    QCOMPARE(view->cursorPosition(), qsizetype(length));
}

QTEST_MAIN(OneLineTest)
#include "test_one_line.moc"

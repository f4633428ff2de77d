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

namespace {

// One step of a sequence: "type:abc", "key:Shift+Left", "click:5", "shiftclick:5",
// "drag:2-7", "dclick:4", "middle:3" (positions count characters, a line break as one).
using Steps = QStringList;

// Qt's box keeps one character per line break; the view keeps CR LF.
qsizetype logicalPosition(const QString& text, qsizetype position)
{
    return position - QStringView(text).first(position).count(u"\r\n");
}

qsizetype viewPosition(const QString& text, qsizetype logical)
{
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < logical && position < text.size(); ++seen) {
        position += text.mid(position, 2) == u"\r\n" ? 2 : 1;
    }
    return position;
}

QString withLf(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s);
}

// Setting the view's text is an undo step; Qt's box makes one of a replacement of everything.
void setUndoably(QPlainTextEdit* box, const QString& text)
{
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(withLf(text));
    cursor.endEditBlock();
    cursor.setPosition(0);
    box->setTextCursor(cursor);
}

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
            box->setFixedSize(size);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            layout->addWidget(box);
        }
        oracle->setTabChangesFocus(true);
        setUndoably(oracle, text);
        view->setText(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QPoint point(QWidget* box, qsizetype logical) const
    {
        QRect rect;
        if (box == oracle) {
            QTextCursor cursor(oracle->document());
            cursor.setPosition(int(logical));
            rect = oracle->cursorRect(cursor);
        } else {
            rect = view->cursorRect(viewPosition(view->text(), logical));
        }
        return QPoint(rect.left() + 1, rect.center().y());
    }

    void apply(const QString& step)
    {
        const qsizetype colon = step.indexOf(u':');
        const QString kind = step.left(colon);
        const QString argument = step.mid(colon + 1);
        for (QWidget* box : {static_cast<QWidget*>(oracle), static_cast<QWidget*>(view)}) {
            QWidget* target = static_cast<QAbstractScrollArea*>(box)->viewport();
            box->setFocus();
            if (kind == u"type") {
                QTest::keyClicks(box, argument);
            } else if (kind == u"key") {
                const QKeyCombination key = QKeySequence::fromString(argument)[0];
                QTest::keyClick(box, key.key(), key.keyboardModifiers());
            } else if (kind == u"click" || kind == u"shiftclick") {
                QTest::mouseClick(target, Qt::LeftButton,
                                  kind == u"click" ? Qt::NoModifier : Qt::ShiftModifier,
                                  point(box, argument.toLongLong()));
            } else if (kind == u"dclick") {
                const QPoint at = point(box, argument.toLongLong());
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                QTest::qWait(QApplication::doubleClickInterval() + 20); // no triple click
            } else if (kind == u"tclick") {
                const QPoint at = point(box, argument.toLongLong());
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::qWait(QApplication::doubleClickInterval() + 20);
            } else if (kind == u"middle") {
                QTest::mouseClick(target, Qt::MiddleButton, {}, point(box, argument.toLongLong()));
            } else if (kind == u"drag") {
                const QStringList ends = argument.split(u'-');
                const QPoint from = point(box, ends[0].toLongLong());
                const QPoint to = point(box, ends[1].toLongLong());
                QTest::mousePress(target, Qt::LeftButton, {}, from);
                QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &move);
                QTest::mouseRelease(target, Qt::LeftButton, {}, to);
            } else {
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
        }
    }
};

} // namespace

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
    void accessibility_piecesAtEveryOffset_data();
    void accessibility_piecesAtEveryOffset();
    void hugeText_editAtItsEnd();
    void setText_isOneUndoStep_data();
    void setText_isOneUndoStep();
};

void FastTextViewTest::sameAsQtsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");

    const QString words = u"foo.bar(baz) qux  quux\r\nsecond line here\r\n\r\nlast"_s;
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
    row("arrow collapses a selection to its edge", words, {u"key:Shift+End"_s, u"key:Left"_s});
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
    row("down keeps the column", lines,
        {u"key:Down"_s, u"key:End"_s, u"key:Down"_s, u"key:Down"_s, u"key:Down"_s});
    row("up keeps the column", lines, {u"key:Ctrl+End"_s, u"key:Up"_s, u"key:Up"_s, u"key:Up"_s});
    row("up on the first line", lines, {u"key:Right"_s, u"key:Up"_s});
    row("down on the last line", lines, {u"key:Ctrl+End"_s, u"key:Left"_s, u"key:Down"_s});
    row("shift down selects", lines, {u"key:Right"_s, u"key:Shift+Down"_s, u"key:Shift+Down"_s});
    row("page down and up", lines, {u"key:PgDown"_s, u"key:PgDown"_s, u"key:PgUp"_s});
    row("shift page down", lines, {u"key:Shift+PgDown"_s});
    row("backspace", words, {u"click:7"_s, u"key:Backspace"_s, u"key:Backspace"_s});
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
    row("undo typing", words, {u"type:abc"_s, u"key:Ctrl+Z"_s});
    row("undo typing then redo", words, {u"type:abc"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s});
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
    row("undo after moving", words, {u"type:ab"_s, u"key:Right"_s, u"type:cd"_s, u"key:Ctrl+Z"_s});
    row("typing after undo drops redo", words,
        {u"type:ab"_s, u"key:Ctrl+Z"_s, u"type:c"_s, u"key:Ctrl+Shift+Z"_s});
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
    row("drag backwards", words, {u"drag:30-5"_s});
    row("double click a word", words, {u"dclick:14"_s});
    row("double click punctuation", words, {u"dclick:7"_s});
    row("double click at a word's start", words, {u"dclick:13"_s});
    row("double click then type", words, {u"dclick:1"_s, u"type:w"_s});
    row("triple click selects the line", words, {u"tclick:27"_s});
    row("triple click on the last line", words, {u"tclick:42"_s});
    row("shift ctrl end from the middle", words, {u"click:9"_s, u"key:Ctrl+Shift+End"_s});
    row("page up at the top", lines, {u"key:Right"_s, u"key:PgUp"_s});
    row("cut with nothing selected", words, {u"click:3"_s, u"key:Ctrl+X"_s});
    row("typing after a shift-selection backwards", words,
        {u"click:12"_s, u"key:Shift+Left"_s, u"key:Shift+Left"_s, u"type:Z"_s});
    row("undo a cut", words, {u"key:Shift+End"_s, u"key:Ctrl+X"_s, u"key:Ctrl+Z"_s});
    row("redo a delete", words,
        {u"click:5"_s, u"key:Delete"_s, u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s});
    row("down in a wrapped paragraph",
        u"alpha beta gamma delta epsilon zeta eta theta iota "
        "kappa lambda mu nu xi omicron pi rho sigma tau"_s,
        {u"key:Right"_s, u"key:Down"_s, u"key:Down"_s, u"key:End"_s, u"key:Up"_s});
    row("lf line breaks", u"ab\ncd\nef"_s,
        {u"key:Down"_s, u"key:End"_s, u"key:Right"_s, u"type:x"_s, u"key:Backspace"_s,
         u"key:Backspace"_s});
}

void FastTextViewTest::sameAsQtsBox()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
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
        u"key:Left"_s,      u"key:Right"_s,          u"key:Home"_s,       u"key:End"_s,
        u"key:Up"_s,        u"key:Down"_s,           u"key:Shift+Left"_s, u"key:Shift+Right"_s,
        u"key:Ctrl+Left"_s, u"key:Ctrl+Right"_s,     u"key:Shift+End"_s,  u"key:Shift+Home"_s,
        u"key:Ctrl+End"_s,  u"key:Ctrl+Shift+Left"_s};
    const QStringList typing{u"type:a"_s, u"type: "_s, u"type:."_s, u"key:Return"_s};
    const QStringList removing{u"key:Backspace"_s, u"key:Delete"_s, u"key:Ctrl+Backspace"_s,
                               u"key:Ctrl+Delete"_s};
    const QStringList undoing{u"key:Ctrl+Z"_s, u"key:Ctrl+Shift+Z"_s};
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
    QRandomGenerator random(77);
    Pair pair{QString()};
    for (int sequence = 0; sequence < 300; ++sequence) {
        const QString start = u"ab, cd.ef\r\n(gh) ij"_s;
        setUndoably(pair.oracle, start);
        pair.view->setText(start);
        QStringList done;
        for (int i = 0; i < 15; ++i) {
            const QString step = steps[qsizetype(random.bounded(int(steps.size())))];
            done.append(step);
            pair.apply(step);
            const QString viewText = pair.view->text();
            const QTextCursor oracle = pair.oracle->textCursor();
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
    QTest::newRow("crlf") << u"waiting...\r\n"_s;
    QTest::newRow("lf only") << u"a\nb\n"_s;
    QTest::newRow("cr only") << u"a\rb\r"_s;
    QTest::newRow("mixed") << u"a\r\n\nb\r\r\nc"_s;
    QTest::newRow("unicode") << u"größe 😀 \u0301x"_s;
    QTest::newRow("1 MB one line") << QString(1 << 20, u'x');
}

void FastTextViewTest::setText_readsBackExactly()
{
    QFETCH(QString, text);
    FastTextView view;
    view.resize(200, 100);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.text(), text);
}

void FastTextViewTest::primarySelection_sameAsQtsBox()
{
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        QSKIP("This platform has no primary selection (X11 has one).");
    }
    Pair pair(u"foo.bar(baz) qux\r\nsecond line"_s);
    pair.apply(u"key:Shift+End"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), u"foo.bar(baz) qux"_s);
    pair.apply(u"middle:24"_s);
    QCOMPARE(withLf(pair.view->text()), pair.oracle->toPlainText());
    QCOMPARE(logicalPosition(pair.view->text(), pair.view->cursorPosition()),
             pair.oracle->textCursor().position());
}

void FastTextViewTest::typedAndPastedLineBreaks_areCrLf()
{
    FastTextView view;
    view.setText(u"a"_s);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Return);
    QGuiApplication::clipboard()->setText(u"b\nc\rd"_s);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view.text(), u"a\r\nb\r\nc\r\nd"_s);
    // The caret never stands inside a CR LF.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(view.cursorPosition(), 7);
}

void FastTextViewTest::longRun_breaksAnywhereWithinWidth_data()
{
    QTest::addColumn<QString>("piece");
    QTest::newRow("mixed letters") << u"AWmiQ0ZbcdEfgh"_s;
    // A run of one letter is drawn wider than the letter measured alone.
    QTest::newRow("one letter") << u"A"_s;
}

void FastTextViewTest::longRun_breaksAnywhereWithinWidth()
{
    FastTextView view;
    view.resize(200, 4000);
    QFETCH(QString, piece);
    QString run;
    while (run.size() < 2000) {
        run += piece;
    }
    view.setText(run);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int right = view.viewport()->width() - 4;
    QSet<int> lines;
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
    QVERIFY(lines.size() > 10);
    // Nothing is drawn into the right margin: every line fits as drawn, not only as measured.
    const QImage drawn = view.viewport()->grab().toImage();
    const QRgb base = view.palette().color(QPalette::Base).rgb();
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
                         "xi omicron pi rho sigma tau upsilon phi chi psi omega"_s;
    Pair pair(text, QSize(180, 300));
    for (qsizetype logical : {0, 20, 40, 60, 80, 100}) {
        QTextCursor cursor(pair.oracle->document());
        cursor.setPosition(int(logical));
        cursor.movePosition(QTextCursor::EndOfLine);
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
        lines.append(QString::number(i));
    }
    view.setText(lines.join(u"\r\n"_s));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.verticalScrollBar()->isVisible());
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    QCOMPARE(view.firstVisiblePosition(), 0);

    const QPoint center = view.viewport()->rect().center();
    QWheelEvent down(center, view.viewport()->mapToGlobal(center), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    const qsizetype afterWheel = view.firstVisiblePosition();
    QCOMPARE(afterWheel, view.text().indexOf(QString::number(QApplication::wheelScrollLines())));

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view.firstVisiblePosition() > afterWheel);
    QVERIFY(view.cursorRect().bottom() <= view.viewport()->height());
    QTest::keyClick(&view, Qt::Key_PageUp);
    QVERIFY(view.cursorRect().top() >= 0);
}

void FastTextViewTest::tab_movesFocus()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new FastTextView(&window);
    auto* next = new QPlainTextEdit(&window);
    layout->addWidget(view);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QVERIFY(view->text().isEmpty());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(view->hasFocus());
}

void FastTextViewTest::contextMenu_sameAsQtsBox()
{
    Pair pair(u"some text"_s);
    pair.apply(u"key:Shift+End"_s);
    pair.apply(u"type:x"_s);
    pair.apply(u"key:Shift+Home"_s);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    std::unique_ptr<QMenu> oracle(pair.oracle->createStandardContextMenu());
    std::unique_ptr<QMenu> view(pair.view->createStandardContextMenu());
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
        QInputMethodEvent preedit(u"ka"_s, {});
        QApplication::sendEvent(box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(u"か"_s);
        QApplication::sendEvent(box, &commit);
        QInputMethodEvent replace;
        replace.setCommitString(u"X"_s, -2, 1); // replaces the a
        QApplication::sendEvent(box, &replace);
    }
    QCOMPARE(pair.view->text(), pair.oracle->toPlainText());
    QCOMPARE(pair.view->cursorPosition(), pair.oracle->textCursor().position());
    QCOMPARE(pair.view->inputMethodQuery(Qt::ImSurroundingText),
             pair.oracle->inputMethodQuery(Qt::ImSurroundingText));
    QCOMPARE(pair.view->inputMethodQuery(Qt::ImCursorPosition),
             pair.oracle->inputMethodQuery(Qt::ImCursorPosition));
}

void FastTextViewTest::accessibility_readsAndSetsText()
{
    FastTextView view;
    view.setText(u"line one\r\nline two"_s);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Value), u"line one\r\nline two"_s);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->characterCount(), 18);
    QCOMPARE(text->text(5, 8), u"one"_s);
    text->setSelection(0, 0, 4);
    QCOMPARE(view.selectedText(), u"line"_s);
    accessible->setText(QAccessible::Value, u"set by a reader"_s);
    QCOMPARE(view.text(), u"set by a reader"_s);
    accessible->editableTextInterface()->replaceText(0, 3, u"put"_s);
    QCOMPARE(view.text(), u"put by a reader"_s);
}

// Each boundary kind at the start, in the middle, at the end and past it: a screen reader's
// question at the end of a text never returned with Qt's default.
void FastTextViewTest::accessibility_piecesAtEveryOffset_data()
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
    const Span atEnd{22, 22};
    struct Kind {
        const char* name;
        QAccessible::TextBoundaryType type;
        Span atStart, afterStart, atMiddle, beforeMiddle, afterMiddle, atTheEnd, beforeEnd;
    };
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
        row("the caret (-2)", -2, k.atMiddle, k.beforeMiddle, k.afterMiddle, false);
        row("the end", 22, k.atTheEnd, k.beforeEnd, none, true);
        row("the end (-1)", -1, k.atTheEnd, k.beforeEnd, none, false);
        row("one past the end", 23, none, none, none, false);
        row("INT_MAX", std::numeric_limits<int>::max(), none, none, none, false);
        row("-3", -3, none, none, none, false);
    }
}

void FastTextViewTest::accessibility_piecesAtEveryOffset()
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
    const auto check = [&](const QString& piece, int start, int end, const Span& expected) {
        QCOMPARE((Span{start, end}), expected);
        QCOMPARE(piece, expected[0] < 0 ? QString() : text.mid(start, end - start));
    };
    int start = 0;
    int end = 0;
    QString piece = accessible->textAtOffset(offset, type, &start, &end);
    check(piece, start, end, at);
    piece = accessible->textBeforeOffset(offset, type, &start, &end);
    check(piece, start, end, before);
    piece = accessible->textAfterOffset(offset, type, &start, &end);
    check(piece, start, end, after);

    const QRect rect = accessible->characterRect(offset);
    QCOMPARE(rect.isValid(), hasRect);
    const int next = offset < std::numeric_limits<int>::max() ? offset + 1 : offset;
    QCOMPARE(accessible->text(offset, next).size(), offset >= 0 && offset < 22 ? 1 : 0);
}

void FastTextViewTest::hugeText_editAtItsEnd()
{
    FastTextView view;
    view.resize(600, 300);
    const QString big = QString(10 * 1000 * 1000, u'A') + u"\r\nend"_s;
    view.setText(big);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&view, u"!"_s);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCOMPARE(view.text().size(), big.size());
    QVERIFY(view.text().endsWith(u"\r\nend!"_s));
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.text(), big + u'!');
}

void FastTextViewTest::setText_isOneUndoStep_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("undoAvailable");
    QTest::addColumn<bool>("redoAvailable");
    const QString before = u"<a>string</a>\r\n<b>string</b>"_s;
    const QString after = u"<a>1</a>\r\n<b>2</b>"_s;
    QTest::newRow("set") << QStringList{} << after << true << false;
    QTest::newRow("Ctrl+Z brings back the text before, in one step")
        << QStringList{u"Ctrl+Z"_s} << before << true << true;
    QTest::newRow("Ctrl+Shift+Z redoes it")
        << QStringList{u"Ctrl+Z"_s, u"Ctrl+Shift+Z"_s} << after << true << false;
    QTest::newRow("Ctrl+Y redoes it")
        << QStringList{u"Ctrl+Z"_s, u"Ctrl+Y"_s} << after << true << false;
    QTest::newRow("the typing before it stays undoable")
        << QStringList{u"Ctrl+Z"_s, u"Ctrl+Z"_s} << u"<a>string</a>\r\n<b>"_s << true << true;
    QTest::newRow("typing after it goes back to the set text")
        << QStringList{u"x"_s, u"Ctrl+Z"_s} << after << true << true;
}

void FastTextViewTest::setText_isOneUndoStep()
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

QTEST_MAIN(FastTextViewTest)
#include "test_fast_text_view.moc"

/*
 * Holds a FastTextView and a QPlainTextEdit side by side in one window, at one size and with one
 * text, and replays each step on both, so that a test can compare what became of them. Positions
 * in a step count as Qt's box counts, a line break as one; they are turned into the view's own
 * positions, where CR LF takes two, just before a click is aimed. A Pair is built first, which
 * fills and shows both boxes; apply() then runs one step at a time.
 */
#pragma once

// Driving the text view beside Qt's own box: the same text, the same size, the same steps.
#include <textview/fast_text_view.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace ViewPair {

using namespace Qt::StringLiterals;

// One step of a sequence: "type:abc", "key:Shift+Left", "click:5", "shiftclick:5",
// "drag:2-7", "dclick:4", "middle:3" (positions count characters, a line break as one).
using Steps = QStringList;

// Qt's box keeps one character per line break; the view keeps CR LF.
inline qsizetype logicalPosition(const QString& text, qsizetype position)
{
    // Takes off one for each CR LF that lies whole before position. In "a\r\nb" position 3 gives 3
    // - 1 = 2; position 2, between CR and LF, gives 2 as well. The position must not exceed the
    // text's length, which first() requires.
    return position - QStringView(text).first(position).count(u"\r\n");
}

// The way back: walks the text one logical character at a time. In "a\r\nb" logical 2 goes 0, 1,
// 3. A lone CR or LF counts one, and a position past the end stops at the text's size.
inline qsizetype viewPosition(const QString& text, qsizetype logical)
{
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < logical && position < text.size(); ++seen) {
        position += text.mid(position, 2) == u"\r\n" ? 2 : 1;
    }
    return position;
}

inline QString withLf(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s);
}

// Setting the view's text is an undo step; Qt's box makes one of a replacement of everything.
inline void setUndoably(QPlainTextEdit* box, const QString& text)
{
    QTextCursor cursor(box->document());
    // The block joins the removal and the insertion into one undo step.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(withLf(text));
    cursor.endEditBlock();
    // Drops the selection and goes to the start. The box has a cursor of its own, so it takes this
    // position only through setTextCursor().
    cursor.setPosition(0);
    box->setTextCursor(cursor);
}

struct Pair {
    // Parent of both boxes, which it deletes with itself; the two pointers below own nothing.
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
            // A scroll bar shown in one box alone would narrow its viewport and break its lines
            // elsewhere.
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            layout->addWidget(box);
        }
        // Otherwise Qt's box would take Tab as a character to insert.
        oracle->setTabChangesFocus(true);
        setUndoably(oracle, text);
        view->setText(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // A point in the viewport's coordinates, one pixel right of the caret's left edge and at half
    // its height, so that a click falls inside the line and beside the wanted position.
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
        // Splits at the first colon only, so "type:a:b" types "a:b".
        const qsizetype colon = step.indexOf(u':');
        const QString kind = step.left(colon);
        const QString argument = step.mid(colon + 1);
        for (QWidget* box : {static_cast<QWidget*>(oracle), static_cast<QWidget*>(view)}) {
            // Mouse events go to the viewport, key events to the box itself.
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
                // Taken once, so both clicks hit the same pixel even if the first one scrolls the
                // box.
                const QPoint at = point(box, argument.toLongLong());
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                QTest::qWait(QApplication::doubleClickInterval() + 20); // no triple click
            } else if (kind == u"tclick") {
                const QPoint at = point(box, argument.toLongLong());
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                // The third press within the double-click interval makes it a triple click.
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                QTest::qWait(QApplication::doubleClickInterval() + 20);
            } else if (kind == u"middle") {
                QTest::mouseClick(target, Qt::MiddleButton, {}, point(box, argument.toLongLong()));
            } else if (kind == u"drag") {
                const QStringList ends = argument.split(u'-');
                const QPoint from = point(box, ends[0].toLongLong());
                const QPoint to = point(box, ends[1].toLongLong());
                QTest::mousePress(target, Qt::LeftButton, {}, from);
                // The move has no button of its own but reports the left one as held, which marks
                // it as a drag.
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

} // namespace ViewPair

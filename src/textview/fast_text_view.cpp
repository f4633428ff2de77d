/*
 * Shows a long text as equal-height wrapped lines and turns edits, scrolling, painting and timer
 * events into changes of one screen position, m_top. Here m_top is the text offset where the first
 * line on screen starts, not a line number, so whatever moves text or wrapping must bring it back
 * to a line start. Changes made through m_editor come back as a TextChange, and reflect() carries
 * it to the colouring, m_top, accessibility, repainting and the signals. Geometry methods walk
 * line by line from m_top, and painting does the same, taking laid-out lines from m_laidOut where
 * it can. Wrapping ahead, colouring and the caret's blinking run in timerEvent().
 */
#include "fast_text_view.h"

#include "fast_text_view_accessible.h"

#include <textview/buffer/line_breaks.h>

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

FastTextView::FastTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    FastTextViewAccessible::install();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression, false);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setInputMethodHints(Qt::ImhMultiLine);
    // The font goes in before the width, so that textWidthChanged() finds the top line with both
    // in place.
    m_editor.lines().setFont(font());
    textWidthChanged();
}

FastTextView::~FastTextView() = default;

void FastTextView::setText(const QString& text)
{
    m_preedit.clear();
    // Set before reflect(), so that a colouring that is on already waits for the next paint when
    // the change is handled.
    m_colourSchedule.textSet();
    // The second argument depends on m_modified as it was before this text, so the flag is read
    // here and cleared afterwards.
    reflect(
        m_editor.setText(text, m_modified ? std::numeric_limits<qsizetype>::max() : keptSetText));
    // Has to follow reflect(), which sets the flag for a change that counts as edited; cleared
    // earlier, a freshly set text could be left marked as modified.
    m_modified = false;
}

void FastTextView::setSelection(qsizetype anchor, qsizetype cursor)
{
    // reflect() forgets the desired x for edits alone, so a plain move of the selection does it
    // here.
    m_desiredX = -1;
    reflect(m_editor.select(anchor, cursor));
}

void FastTextView::replaceRange(qsizetype start, qsizetype end, const QString& text)
{
    reflect(m_editor.replace(start, end, text));
}

// ---- what a change did ----------------------------------------------------------------------

void FastTextView::reflect(const TextChange& change, Reveal reveal)
{
    // The order matters: m_top is made valid for the new text before the caret is revealed, and
    // signals go out last, so that slots find the box's own state up to date.
    recolour(change);
    if (change.whole) {
        m_top = 0;
        if (QAccessible::isActive()) {
            QAccessibleTextUpdateEvent event(this, 0, QString(), QString());
            QAccessible::updateAccessibility(&event);
        }
    } else if (change.edited) {
        const qsizetype position = change.position;
        const qsizetype length = change.removed.size();
        if (m_top > position) {
            // Keeps the same text at the top when the edit lies above it. With m_top 100,
            // replacing 10 characters at 20 by 4 gives 94; removing 100 characters at 20 swallows
            // the top, which falls back to 20.
            m_top = m_top >= position + length ? m_top + change.inserted.size() - length : position;
        }
        // The shifted offset may lie inside a line, since the edit can change the wrapping, or
        // past the end of a shorter text; it is clamped, then moved to its line's start.
        m_top = lines().lineStartOf(std::min(m_top, text().size()));
        notifyTextChange(position, change.removed, change.inserted);
    }
    if (change.edited) {
        m_desiredX = -1;
        m_modified = true;
        // Wrapping ahead starts over as a zero timer, which runs when the event loop has nothing
        // else waiting.
        m_wrapAhead.start(0, this);
    }
    if (reveal == Reveal::Caret) {
        ensureCursorVisible();
    }
    viewport()->update();
    if (change.edited) {
        Q_EMIT textChanged();
    }
    if (change.whole) {
        Q_EMIT textSet();
    }
    afterCursorChange(change.oldCursor, change.oldAnchor);
}

void FastTextView::setReadOnly(bool readOnly)
{
    m_editor.setReadOnly(readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly); // as Qt's read-only boxes
}

void FastTextView::notifyTextChange(qsizetype position, const QString& removed,
                                    const QString& inserted)
{
    if (!QAccessible::isActive()) {
        return;
    }
    // A replacement is told as one update event; a pure removal or insertion gets its own kind,
    // and a change with both texts empty is not announced.
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(this, int(position), removed, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, int(position), removed);
        QAccessible::updateAccessibility(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, int(position), inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void FastTextView::afterCursorChange(qsizetype oldCursor, qsizetype oldAnchor)
{
    restartBlinking();
    viewport()->update();
    if (hasFocus()) {
        updateMicroFocus();
    }
    if (cursorPosition() != oldCursor) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, int(cursorPosition()));
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT cursorPositionChanged();
    }
    // Signals when a selection existed or exists and either end moved. Collapsing anchor 3, cursor
    // 8 to 8 leaves the cursor alone yet counts; a bare caret going from 5 to 6 does not.
    const bool hadSelection = oldCursor != oldAnchor;
    if ((hadSelection || hasSelection()) &&
        (cursorPosition() != oldCursor || anchorPosition() != oldAnchor)) {
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(this, int(m_editor.selectionStart()),
                                                int(m_editor.selectionEnd()));
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT selectionChanged();
    }
}

// ---- geometry -------------------------------------------------------------------------------

qreal FastTextView::lineHeight() const
{
    return QFontMetricsF(font()).lineSpacing();
}

int FastTextView::fullyVisibleLines() const
{
    // At least one, even in a tiny viewport: with zero, canScrollDown() would be true on the last
    // line and scrollLines() would set m_top to -1.
    return std::max(1, int((viewport()->height() - topMargin()) / lineHeight()));
}

qreal FastTextView::wrapWidth() const
{
    return std::max<qreal>(viewport()->width() - 2 * margin, 1);
}

void FastTextView::textWidthChanged()
{
    m_editor.lines().setWidth(wrapWidth());
    // With a new width or font the old m_top may fall in the middle of a line; the line that now
    // holds it becomes the top.
    m_top = lines().lineStartOf(std::min(m_top, text().size()));
    m_wrapAhead.start(0, this);
}

qsizetype FastTextView::drawnEnd(qsizetype lineStart, qsizetype lineEnd) const
{
    return lines().drawnEnd(lineStart, lineEnd, viewport()->width());
}

qsizetype FastTextView::prepareLayout(QTextLayout& layout, qsizetype lineStart, qsizetype lineEnd,
                                      bool withPreedit) const
{
    // The layout may stop short of the line's end, so the end reached is returned; callers must
    // not ask the layout about positions beyond it.
    const qsizetype end = drawnEnd(lineStart, lineEnd);
    layOut(layout, text().mid(lineStart, end - lineStart), lineStart, withPreedit);
    return end;
}

void FastTextView::layOut(QTextLayout& layout, const QString& shown, qsizetype lineStart,
                          bool withPreedit) const
{
    const qsizetype end = lineStart + shown.size();
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    // The text is already cut into lines, so the layout must not wrap again: one QTextLine has to
    // take all of it, and callers read lineAt(0).
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(TextLines::tabStop);
    layout.setTextOption(option);
    if (withPreedit && !m_preedit.isEmpty() && cursorPosition() >= lineStart &&
        cursorPosition() <= end) {
        // The input method's text goes into the layout alone, not into text(), so layout offsets
        // after the caret are shifted by its length.
        layout.setPreeditArea(int(cursorPosition() - lineStart), m_preedit);
    }
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

qreal FastTextView::cursorX(qsizetype position) const
{
    const qsizetype lineStart = lines().lineStartOf(position);
    QTextLayout layout;
    const qsizetype drawn = prepareLayout(layout, lineStart, lines().lineEnd(lineStart), false);
    // Past what is drawn the caret stands beyond the edge.
    return layout.lineAt(0).cursorToX(int(std::min(position, drawn) - lineStart));
}

qsizetype FastTextView::positionInLine(qsizetype lineStart, qreal x) const
{
    const qsizetype lineEnd = lines().lineEnd(lineStart);
    QTextLayout layout;
    const qsizetype drawn = prepareLayout(layout, lineStart, lineEnd, false);
    qsizetype position = lineStart + layout.lineAt(0).xToCursor(x);
    if (position >= drawn) {
        position = lineEnd; // beyond the drawn part, as beyond the line's end
    }
    const bool wrapped = !lines().endsParagraph(lineEnd);
    // The end of a wrapped line is the next line's start: keep the caret on this line.
    if (wrapped && position >= lineEnd && lineEnd > lineStart && text()[lineEnd - 1].isSpace()) {
        // For "hello " at 0 to 6, wrapped, a click past the end gives 6, the next line's start, so
        // 5 is returned. A line cut after a character that is not white space still gives its end.
        position = lineEnd - 1;
    }
    return position;
}

std::optional<qsizetype> FastTextView::lineIndexOnScreen(qsizetype lineStart) const
{
    // The search is bounded, so a far caret costs a few steps and not a walk through the text. The
    // result is 0 for the top line, negative above it, and nullopt beyond the reach.
    const qsizetype reach = fullyVisibleLines() + 2;
    qsizetype line = m_top;
    for (qsizetype i = 0; i <= reach && line >= 0; ++i) {
        if (line == lineStart) {
            return i;
        }
        if (line > lineStart) {
            break;
        }
        line = lines().nextLine(line);
    }
    line = m_top;
    for (qsizetype i = 0; i >= -reach && line >= 0; --i) {
        if (line == lineStart) {
            return i;
        }
        if (line < lineStart) {
            break;
        }
        line = lines().previousLine(line);
    }
    return std::nullopt;
}

QRect FastTextView::cursorRect(qsizetype position) const
{
    position = m_editor.snap(position);
    const qsizetype lineStart = lines().lineStartOf(position);
    const std::optional<qsizetype> index = lineIndexOnScreen(lineStart);
    const qreal height = lineHeight();
    // A line out of reach gets a rectangle two line heights above the viewport, where it touches
    // nothing visible.
    const qreal y = index ? topMargin() + qreal(*index) * height : -2 * height;
    const qreal x = margin + cursorX(position) - scrolledX();
    return QRectF(x, y, 1, height).toAlignedRect();
}

qsizetype FastTextView::positionAt(QPoint point) const
{
    // Points above the first line count as on it. At 35 pixels below the top margin with lines of
    // 15, floor(2.33) asks for the second line after m_top.
    const qsizetype wanted =
        std::max<qsizetype>(0, qsizetype(std::floor((point.y() - topMargin()) / lineHeight())));
    qsizetype line = m_top;
    for (qsizetype i = 0; i < wanted; ++i) {
        const qsizetype next = lines().nextLine(line);
        if (next < 0) {
            // The point is below the last line. If that line's paragraph ends the text, x still
            // counts; otherwise 1e9, beyond any drawn character, picks the line's end.
            return m_editor.paragraphEndOf(line) == text().size()
                       ? positionInLine(line, point.x() - margin + scrolledX())
                       : positionInLine(line, 1e9);
        }
        line = next;
    }
    return positionInLine(line, point.x() - margin + scrolledX());
}

// ---- painting -------------------------------------------------------------------------------

void FastTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const qreal height = lineHeight();
    const qsizetype selectionStart = m_editor.selectionStart();
    const qsizetype selectionEnd = m_editor.selectionEnd();
    const bool caretVisible = hasFocus() && m_caretShown;
    const qsizetype caretLine = lines().lineStartOf(cursorPosition());
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));
    clipText(painter);
    const qreal left = margin - scrolledX();

    m_laidOut.beginPaint(font(), logicalDpiY());
    qreal y = topMargin();
    for (qsizetype line = m_top; line >= 0 && y < viewport()->height();
         line = lines().nextLine(line), y += height) {
        const qsizetype end = lines().lineEnd(line);
        const bool preeditWanted = line == caretLine && !m_preedit.isEmpty();
        const qsizetype drawn = drawnEnd(line, end);
        QString shown = text().mid(line, drawn - line);
        // Finished layouts are looked up by the shown text, so they hold nothing tied to a place
        // in the document: selection, caret and origin are supplied when drawing.
        std::unique_ptr<QTextLayout> laid = preeditWanted ? nullptr : m_laidOut.take(shown);
        if (laid == nullptr) {
            laid = std::make_unique<QTextLayout>();
            layOut(*laid, shown, line, preeditWanted);
        }
        const QTextLayout& layout = *laid;
        const bool caretDrawn = line == caretLine && cursorPosition() <= drawn;
        const bool preeditHere = preeditWanted && caretDrawn;
        QList<QTextLayout::FormatRange> formats;
        if (selectionStart < drawn && selectionEnd > line) {
            // The selection is clipped to the drawn part and made relative to the line: 90 to 120
            // on a line drawn from 100 to 150 gives start 0, length 20.
            const qsizetype from = std::max(selectionStart, line) - line;
            const qsizetype to = std::min(selectionEnd, drawn) - line;
            formats.append({int(from), int(to - from), selected});
        }
        if (preeditHere) {
            const int at = int(cursorPosition() - line);
            for (const QInputMethodEvent::Attribute& attribute : m_preeditAttributes) {
                if (attribute.type == QInputMethodEvent::TextFormat) {
                    const QTextCharFormat format =
                        attribute.value.value<QTextFormat>().toCharFormat();
                    if (format.isValid()) {
                        // Attribute offsets count from the start of the input method's text, which
                        // sits at the caret in the layout, hence the added caret offset.
                        formats.append({at + attribute.start, attribute.length, format});
                    }
                }
            }
        }
        const QPointF origin(left, y);
        // drawDecorated() returning false leaves the line to the plain draw. Lines with the input
        // method's text skip it, as their layout offsets no longer match the document's.
        if (preeditHere || !drawDecorated(painter, layout, line, drawn, origin, formats)) {
            layout.draw(&painter, origin, formats);
        }
        if (caretVisible && caretDrawn) {
            const int at = int(cursorPosition() - line) + (preeditHere ? m_preeditCursor : 0);
            layout.drawCursor(&painter, origin, at, 1);
        }
        // A line with the input method's text in it is laid out afresh each time.
        if (!preeditWanted) {
            // Must come after the last use of layout, which refers to the object given away here.
            m_laidOut.keep(std::move(shown), std::move(laid));
        }
    }
    m_laidOut.endPaint();
    // True for the first paint after a set text while colouring is on; later paints do not start
    // the scan again.
    if (m_colourSchedule.painted()) {
        startColourScan();
    }
}

// ---- scrolling ------------------------------------------------------------------------------

bool FastTextView::canScrollDown(qsizetype top) const
{
    // The last line stops at the bottom edge.
    qsizetype line = top;
    // Asks for a full screen of lines below top. With 10 lines and 4 visible, line index 5 may
    // still scroll, index 6 may not, so the last screen shows 6 to 9.
    for (int i = 0; i < fullyVisibleLines(); ++i) {
        line = lines().nextLine(line);
        if (line < 0) {
            return false;
        }
    }
    return true;
}

void FastTextView::scrollLines(qsizetype count)
{
    const qsizetype old = m_top;
    for (; count > 0 && canScrollDown(m_top); --count) {
        m_top = lines().nextLine(m_top);
    }
    for (; count < 0; ++count) {
        const qsizetype previous = lines().previousLine(m_top);
        if (previous < 0) {
            break;
        }
        m_top = previous;
    }
    if (m_top != old) {
        viewport()->update();
        if (hasFocus()) {
            updateMicroFocus();
        }
    }
}

// The vertical position is m_top, so scroll bar values move nothing here.
void FastTextView::scrollContentsBy(int, int) {}

void FastTextView::ensureCursorVisible()
{
    const qsizetype lineStart = lines().lineStartOf(cursorPosition());
    const std::optional<qsizetype> index = lineIndexOnScreen(lineStart);
    const int visible = fullyVisibleLines();
    if (index && *index >= 0 && *index < visible) {
        return;
    }
    if (index && *index < 0) {
        m_top = lineStart;
    } else if (index && *index < visible + 2) {
        // Just below the screen, it scrolls as little as needed: with 10 visible lines, index 11
        // scrolls by 2 and the caret's line ends up last, at index 9.
        scrollLines(*index - visible + 1);
    } else {
        // Far away: show the caret's line at the bottom.
        m_top = lineStart;
        for (int i = 1; i < visible; ++i) {
            const qsizetype previous = lines().previousLine(m_top);
            if (previous < 0) {
                break;
            }
            m_top = previous;
        }
    }
    viewport()->update();
}

void FastTextView::wheelEvent(QWheelEvent* event)
{
    // Fine wheels send less than a notch of 120 at a time. Three events of 50 make 150: one step,
    // with 30 carried over. The division truncates toward zero, so a negative remainder carries
    // over too.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    scrollLines(-qsizetype(steps) * QApplication::wheelScrollLines());
    event->accept();
}

void FastTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    textWidthChanged();
}

void FastTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            // A disabled box does no background work, so wrapping ahead has to be started again on
            // enabling.
            m_wrapAhead.start(0, this);
        } else {
            stopBackgroundWork();
        }
    }
    if (event->type() == QEvent::FontChange) {
        m_editor.lines().setFont(font());
        textWidthChanged();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange && isXmlColoured()) {
        makeStyleColours();
        viewport()->update();
    }
}

// ---- the caret ------------------------------------------------------------------------------

void FastTextView::restartBlinking()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers a whole cycle, so each half is shown or hidden: 1000 ms toggles every
    // 500. Below 2 the half would be 0 and the timer would run without pause; the caret then stays
    // steady.
    if (hasFocus() && flash >= 2) {
        m_blink.start(flash / 2, this);
    } else {
        m_blink.stop();
    }
}

void FastTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Repaints the caret's surroundings alone, two pixels wider on each side, rather than the
        // whole viewport at each blink.
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    } else if (event->timerId() == m_wrapAhead.timerId() && !isEnabled()) {
        stopBackgroundWork();
    } else if (event->timerId() == m_wrapAhead.timerId()) {
        // A slice of about a millisecond at a time, so that the box stays responsive.
        constexpr qsizetype slice = qsizetype(1) << 19;
        // True means the wrapping has reached the end, and the timer stops; otherwise it fires
        // again for the next slice.
        if (lines().wrapAhead(text().size(), slice)) {
            m_wrapAhead.stop();
        }
    } else if (m_colourSchedule.isDue(event)) {
        // isDue() does more than compare ids: it also ends the wait after a set text's paint, so
        // it is asked once per event.
        scanColours();
    } else if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void FastTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
    viewport()->update();
}

void FastTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // m_caretShown can stay as it is: painting also checks the focus, and restartBlinking() sets
    // it on the way back in.
    m_blink.stop();
    viewport()->update();
}

#include "line_view.h"

#include "key_matches.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

LineView::LineView(QWidget* parent) : FastTextView(parent)
{
    editor().setKeepLineBreaks(true);
    setInputMethodHints(Qt::ImhNone);
    // The text view's constructor wrapped at its own width.
    textWidthChanged();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LineView::sizeHint() const
{
    // The width is rounded up after the multiplication: an x of 7.2 makes 122.4, so 123, plus 8 of
    // margin and the frame on both sides.
    const QFontMetricsF metrics(font());
    const int frame = 2 * frameWidth();
    // Seventeen x's wide, as Qt's line edit.
    return {int(std::ceil(metrics.horizontalAdvance(u'x') * 17)) + 2 * margin + frame,
            int(std::ceil(metrics.lineSpacing())) + 2 * margin + frame};
}

QSize LineView::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const int frame = 2 * frameWidth();
    return {int(std::ceil(metrics.maxWidth())) + 2 * margin + frame,
            int(std::ceil(metrics.lineSpacing())) + 2 * margin + frame};
}

// The line box's keys, tried before the text view's (who owns the other keys: see
// fast_text_view_keys.cpp).
const std::vector<FastTextView::KeyRule>& LineView::ownKeyRules() const
{
    using namespace KeyMatches;
    using K = QKeySequence;
    static const std::vector<KeyRule> rules = {
        {is<K::InsertParagraphSeparator>, false, nullptr},
        {is<K::InsertLineSeparator>, false, nullptr},
        {is<K::MoveToStartOfLine>, true, moveBy<CaretMove::StartOfText, false>},
        {is<K::MoveToEndOfLine>, true, moveBy<CaretMove::EndOfText, false>},
        {is<K::SelectStartOfLine>, true, moveBy<CaretMove::StartOfText, true>},
        {is<K::SelectEndOfLine>, true, moveBy<CaretMove::EndOfText, true>},
        {is<K::DeleteEndOfLine>, false, removeBy<CaretMove::EndOfText>},
        {anyWith<Qt::Key_Up>, false, nullptr},
        {anyWith<Qt::Key_Down>, false, nullptr},
        {anyWith<Qt::Key_PageUp>, false, nullptr},
        {anyWith<Qt::Key_PageDown>, false, nullptr},
    };
    return rules;
}

void LineView::keyPressEvent(QKeyEvent* event)
{
    FastTextView::keyPressEvent(event);
    // The base class goes first, and the signal follows only if it left the key unaccepted.
    if (!event->isAccepted() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT returnPressed();
    }
}

void LineView::wheelEvent(QWheelEvent* event)
{
    event->ignore(); // as Qt's line edit: the window may scroll
}

void LineView::resizeEvent(QResizeEvent* event)
{
    FastTextView::resizeEvent(event);
    // As Qt's line edit: a row that fits shows from its start, a longer one with no blank past
    // its end, whatever a narrower box scrolled it to (a box is made before its window's size).
    const qsizetype rowStart = textLines().lineStartOf(cursorPosition());
    const qreal rowWidth = cursorX(textLines().lineEnd(rowStart));
    const qreal width = std::max<qreal>(viewport()->width() - 2 * margin, 1);
    const qreal scrollX = std::clamp<qreal>(m_scrollX, 0, std::max<qreal>(rowWidth - width + 1, 0));
    if (scrollX != m_scrollX) {
        m_scrollX = scrollX;
        viewport()->update();
    }
    ensureCursorVisible();
}

void LineView::focusInEvent(QFocusEvent* event)
{
    FastTextView::focusInEvent(event);
    // As Qt's line edit: the focus brought by Tab or a shortcut selects the whole text.
    const Qt::FocusReason reason = event->reason();
    if (!hasSelection() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason)) {
        reflect(editor().selectAll());
    }
}

void LineView::focusOutEvent(QFocusEvent* event)
{
    FastTextView::focusOutEvent(event);
    // As Qt's line edit: leaving the box, not the window, takes the selection away.
    if (hasSelection() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason) {
        reflect(editor().moveTo(cursorPosition(), false), Reveal::Nothing);
    }
}

qreal LineView::wrapWidth() const
{
    // One line wraps nowhere: its rows end only at TextLines::maxLineLength.
    return 1e9;
}

qsizetype LineView::drawnEnd(qsizetype /*lineStart*/, qsizetype lineEnd) const
{
    // The row is laid out whole: it scrolls sideways, and no row is longer than
    // TextLines::maxLineLength.
    return lineEnd;
}

qreal LineView::topMargin() const
{
    // The line keeps within the box: where the font leaves less room than the margins, they
    // give way, evenly above and below.
    const qreal spare = viewport()->height() - std::ceil(QFontMetricsF(font()).lineSpacing());
    return std::clamp<qreal>(std::floor(spare / 2), 0, margin);
}

void LineView::clipText(QPainter& painter) const
{
    // A row scrolled sideways stays out of the margins, as in Qt's line edit.
    painter.setClipRect(QRectF(margin, 0, std::max<qreal>(viewport()->width() - 2 * margin, 1),
                               viewport()->height()));
}

void LineView::ensureCursorVisible()
{
    // Sideways first: the caret's row is the one on screen once it is scrolled there.
    const qreal x = cursorX(cursorPosition());
    const qreal width = std::max<qreal>(viewport()->width() - 2 * margin, 1);
    const qreal scrollX =
        x < m_scrollX ? x : (x > m_scrollX + width - 1 ? x - width + 1 : m_scrollX);
    if (scrollX != m_scrollX) {
        m_scrollX = scrollX;
        viewport()->update();
    }
    FastTextView::ensureCursorVisible();
}

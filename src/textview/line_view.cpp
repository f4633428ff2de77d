/*
 * Gives the one-line text view its sizes for layouts and reports Return and Enter.
 */
#include "line_view.h"

#include <QFontMetricsF>
#include <QKeyEvent>

#include <cmath>

namespace {

// The text view's margin around its line, on each side.
constexpr int margin = 4;

} // namespace

LineView::LineView(QWidget* parent) : FastTextView(parent)
{
    setOneLine(true);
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

void LineView::keyPressEvent(QKeyEvent* event)
{
    FastTextView::keyPressEvent(event);
    // The base class goes first, and the signal follows only if it left the key unaccepted.
    if (!event->isAccepted() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT returnPressed();
    }
}

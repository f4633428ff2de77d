/*
 * Narrows the text view to one line and signals Return or Enter when the view leaves them
 * unaccepted.
 */
#include "line_view.h"

#include <QKeyEvent>

LineView::LineView(QWidget* parent) : FastTextView(parent)
{
    setOneLine(true);
}

void LineView::keyPressEvent(QKeyEvent* event)
{
    FastTextView::keyPressEvent(event);
    if (!event->isAccepted() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT returnPressed();
    }
}

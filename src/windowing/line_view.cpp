#include "line_view.h"

LineView::LineView(QWidget* parent) : FastTextView(parent)
{
    setOneLine(true);
}

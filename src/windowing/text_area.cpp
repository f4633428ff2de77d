/*
 * Gives the text view a value whose line breaks depend on whether it was edited.
 */
#include "text_area.h"

#include <textview/buffer/line_breaks.h>

TextArea::TextArea(QWidget* parent) : FastTextView(parent) {}

QString TextArea::value() const
{
    return isModified() ? LineBreaks::withCrLf(text()) : text();
}

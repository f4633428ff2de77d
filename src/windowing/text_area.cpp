#include "text_area.h"

#include <textview/model/line_breaks.h>

TextArea::TextArea(QWidget* parent) : FastTextView(parent)
{
    connect(this, &FastTextView::textChanged, this, [this] { m_edited = true; });
}

QString TextArea::text() const
{
    return m_edited ? LineBreaks::withCrLf(FastTextView::text()) : FastTextView::text();
}

void TextArea::setText(const QString& text)
{
    FastTextView::setText(text);
    m_edited = false;
}

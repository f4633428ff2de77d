#include "text_area.h"

#include <textview/fast_text_view.h>
#include <textview/model/line_breaks.h>

#include <QVBoxLayout>

TextArea::TextArea(QWidget* parent) : QWidget(parent), m_view(new FastTextView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The box takes the focus through its view; its own policy lets it sit in the focus chain.
    setFocusPolicy(m_view->focusPolicy());
    setFocusProxy(m_view);

    connect(m_view, &FastTextView::textChanged, this, [this] { m_edited = true; });
}

QString TextArea::text() const
{
    return m_edited ? LineBreaks::withCrLf(m_view->text()) : m_view->text();
}

void TextArea::setText(const QString& text)
{
    m_view->setText(text);
    m_edited = false;
}

#include "text_area.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

TextArea::TextArea(QWidget* parent) : QWidget(parent), m_edit(new QPlainTextEdit(this))
{
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setTabChangesFocus(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);

    // The box takes the focus through its editor; its own policy lets it sit in the focus chain.
    setFocusPolicy(m_edit->focusPolicy());
    setFocusProxy(m_edit);

    connect(m_edit->document(), &QTextDocument::contentsChange, this, [this] {
        m_edited = true;
        m_setText.clear();
    });
}

QString TextArea::text() const
{
    if (!m_edited) {
        return m_setText;
    }
    QString text = m_edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return text;
}

void TextArea::setText(const QString& text)
{
    m_edit->setPlainText(text);
    m_setText = text;
    m_edited = false;
}

#include "text_area.h"

namespace {

// Every line break as CR LF: a lone LF or CR that was set shows as a line break too.
QString withCrLfBreaks(const QString& text)
{
    bool lone = false;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0 && !lone; i = text.indexOf(u'\n', i + 1)) {
        lone = i == 0 || text[i - 1] != u'\r';
    }
    for (qsizetype i = text.indexOf(u'\r'); i >= 0 && !lone; i = text.indexOf(u'\r', i + 1)) {
        lone = i + 1 == text.size() || text[i + 1] != u'\n';
    }
    if (!lone) {
        return text;
    }
    QString result;
    result.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            result += u"\r\n";
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

TextArea::TextArea(QWidget* parent) : FastTextView(parent)
{
    connect(this, &FastTextView::textChanged, this, [this] { m_edited = true; });
}

QString TextArea::text() const
{
    return m_edited ? withCrLfBreaks(FastTextView::text()) : FastTextView::text();
}

void TextArea::setText(const QString& text)
{
    FastTextView::setText(text);
    m_edited = false;
}

#pragma once

#include <QString>
#include <QStringView>

// Where paragraphs end, for every part of the text view. A paragraph ends at CR LF, LF or a
// lone CR.
namespace LineBreaks {

inline bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Whether a paragraph starts at position (above 0): right after a whole line break.
inline bool startsParagraph(QStringView text, qsizetype position)
{
    const QChar before = text[position - 1];
    return before == u'\n' ||
           (before == u'\r' && (position == text.size() || text[position] != u'\n'));
}

// The first CR or LF in [from, to), or to.
qsizetype nextBreak(QStringView text, qsizetype from, qsizetype to);

// How many paragraphs start in (from, to].
qsizetype countStarts(QStringView text, qsizetype from, qsizetype to);

// The wanted-th paragraph start in (from, to], counting down wanted; -1 when there are fewer,
// with wanted then less by as many as there are.
qsizetype findStart(QStringView text, qsizetype from, qsizetype to, qsizetype& wanted);

// Every line break as CR LF. A text whose breaks are all CR LF already comes back shared.
QString withCrLf(const QString& text);

} // namespace LineBreaks

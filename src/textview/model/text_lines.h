#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>

#include <array>
#include <unordered_map>
#include <vector>

// The text of a several-line box and where its lines break at a given width. Paragraphs end at
// CR LF, LF or CR. Lines are wrapped lazily, only as far as a question needs: at blanks where
// possible, anywhere in a run too long for the width. Long paragraphs remember their wraps, so
// a second visit to the end of a 50 MB line costs nothing.
class TextLines {
public:
    TextLines();

    void setFont(const QFont& font);
    // The width lines wrap at; changing it forgets every wrap.
    void setWidth(qreal width);
    qreal width() const { return m_width; }

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    void setText(const QString& text);
    // Replaces `length` characters at `position` with `with`.
    void replace(qsizetype position, qsizetype length, QStringView with);

    qsizetype paragraphCount() const { return qsizetype(m_paragraphStarts.size()); }
    qsizetype paragraphOf(qsizetype position) const;
    qsizetype paragraphStart(qsizetype index) const { return m_paragraphStarts[size_t(index)]; }
    // Where the paragraph's text ends, before its line break.
    qsizetype paragraphEnd(qsizetype index) const;

    // Visual lines are known by where they start. A position at a wrap belongs to the line that
    // starts there; a paragraph's end belongs to its last line.
    qsizetype lineStartOf(qsizetype position) const;
    // Where the line's text ends: at the next line's start, or at its paragraph's end.
    qsizetype lineEnd(qsizetype lineStart) const;
    // The next or previous line's start, or -1 past the first or last line.
    qsizetype nextLine(qsizetype lineStart) const;
    qsizetype previousLine(qsizetype lineStart) const;

    // The advance of one code unit (a surrogate pair's advance is on its high half).
    qreal advance(qsizetype position) const;

    static bool isBreak(QChar c) { return c == u'\n' || c == u'\r'; }

private:
    struct Wrap {
        std::vector<qsizetype> starts; // line starts found so far; the first is the paragraph's
        bool complete = false;
    };

    qsizetype wrapEnd(qsizetype start, qsizetype end) const;
    // Advances in 1/256 pixel: whole numbers keep the wrapping loop short.
    qint32 unitAdvance(char16_t unit) const;
    void forgetWrapsFrom(qsizetype position);
    static void findParagraphStarts(QStringView text, qsizetype offset, qsizetype from,
                                    qsizetype to, std::vector<qsizetype>& out);

    QString m_text;
    std::vector<qsizetype> m_paragraphStarts{0};
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_width = 1e9;
    qint64 m_fixedWidth = qint64(1e9) * 256;
    mutable std::array<qint32, 128> m_ascii{}; // ASCII advances, marks for blanks and unknowns
    mutable std::vector<qint32> m_advances;    // per BMP code unit, negative while not measured
    mutable std::unordered_map<qsizetype, Wrap> m_wraps; // long paragraphs by their start
};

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
// possible, anywhere in a run too long for the width, and after at most maxLineLength code
// units whatever the text, so that no line costs more than that to lay out. Long paragraphs
// remember some of their wraps, so a second visit to the end of a 50 MB line costs little.
//
// Paragraph starts are not kept one by one: the text is cut into blocks of at most blockLength
// code units and blockStarts paragraph starts, each knowing how many paragraphs start in it, and
// a start is found again inside its block. A text of line feeds costs 24 bytes a block of 256
// lines, not 8 bytes a line.
class TextLines {
public:
    // No visual line is longer than this.
    static constexpr qsizetype maxLineLength = 4096;
    static constexpr qsizetype blockLength = 2048;
    static constexpr qsizetype blockStarts = 256;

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

    qsizetype paragraphCount() const { return m_startsBefore.back() + 1; }
    qsizetype paragraphOf(qsizetype position) const;
    qsizetype paragraphStart(qsizetype index) const;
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

private:
    struct Wrap {
        // Every sampleth line start found so far, from the paragraph's start; the first is 0.
        std::vector<quint32> samples{0};
        qsizetype last = 0;  // the last line start found
        qsizetype found = 1; // how many line starts have been found
        bool complete = false;
    };
    static constexpr qsizetype sample = 16;

    qsizetype wrapEnd(qsizetype start, qsizetype end) const;
    // Where a line that reached maxLineLength at cap breaks.
    qsizetype cutAtBound(qsizetype start, qsizetype cap) const;
    // Advances in 1/256 pixel: whole numbers keep the wrapping loop short.
    qint32 unitAdvance(char16_t unit) const;
    void forgetWrapsFrom(qsizetype position);
    // Cuts [from, to) of the text into blocks, appended to the given lists.
    void makeBlocks(qsizetype from, qsizetype to, std::vector<qsizetype>& starts,
                    std::vector<qsizetype>& counts) const;
    void countBlocks();

    QString m_text;
    // Block b covers [m_blockStarts[b], the next block's start) and owns the paragraph starts
    // p with m_blockStarts[b] < p <= its end; m_startsBefore[b] counts those of the blocks
    // before it, and its last entry all of them.
    std::vector<qsizetype> m_blockStarts{0};
    std::vector<qsizetype> m_blockCounts{0};
    std::vector<qsizetype> m_startsBefore{0, 0};
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_width = 1e9;
    qint64 m_fixedWidth = qint64(1e9) * 256;
    mutable std::array<qint32, 128> m_ascii{}; // ASCII advances, marks for blanks and unknowns
    mutable std::vector<qint32> m_advances;    // per BMP code unit, negative while not measured
    mutable std::unordered_map<char32_t, qreal> m_pairAdvances; // surrogate pairs measured
    mutable std::unordered_map<qsizetype, Wrap> m_wraps; // long paragraphs by their start
};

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
// lines, not 8 bytes a line. Blocks are counted only as far as questions reach, so setting a
// text reads none of it.
class TextLines {
public:
    // No visual line is longer than this.
    static constexpr qsizetype maxLineLength = 4096;
    static constexpr qsizetype blockLength = 2048;
    static constexpr qsizetype blockStarts = 256;
    // A run of characters that hardly advance (combining marks, zero-width characters) ends a
    // line after this many code units.
    static constexpr qsizetype maxThinRun = 256;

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

    qsizetype
    paragraphCount() const; // reads the whole text the first time: hasParagraph is cheaper
    bool hasParagraph(qsizetype index) const;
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

    // Wraps the long paragraph holding position towards it, over at most `budget` code units;
    // true once its lines are known up to there. Done ahead in idle time, it makes the first
    // jump to the end of a long line cheap.
    bool wrapAhead(qsizetype position, qsizetype budget) const;

    // How far a line must be laid out to draw what shows within `visible` pixels: the rest
    // of a line hanging past the width, or of a run of characters too thin to see, is not.
    qsizetype drawnEnd(qsizetype lineStart, qsizetype lineEnd, qreal visible) const;

private:
    struct Wrap {
        // Every sampleth line start found so far, from the paragraph's start; the first is 0.
        std::vector<quint32> samples{0};
        qsizetype last = 0;  // the last line start found
        qsizetype found = 1; // how many line starts have been found
        bool complete = false;
    };
    static constexpr qsizetype sample = 16;

    // The wraps of the paragraph [first, end) found up to position, or over budget code units
    // more (all the way when negative).
    Wrap& extendWrap(qsizetype first, qsizetype end, qsizetype position, qsizetype budget) const;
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
    // Blocks are counted as far as questions reach, not all when the text is set.
    void scanBlock() const;
    void scanTo(qsizetype position) const;

    QString m_text;
    // Block b covers [m_blockStarts[b], the next block's start) and owns the paragraph starts
    // p with m_blockStarts[b] < p <= its end; m_startsBefore[b] counts those of the blocks
    // before it, and its last entry all of them.
    // Blocks cover the text up to m_scanned.
    mutable std::vector<qsizetype> m_blockStarts{0};
    mutable std::vector<qsizetype> m_blockCounts{0};
    mutable std::vector<qsizetype> m_startsBefore{0, 0};
    mutable qsizetype m_scanned = 0;
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_width = 1e9;
    qint64 m_fixedWidth = qint64(1e9) * 256;
    mutable std::array<qint32, 128> m_ascii{}; // ASCII advances, marks for blanks and unknowns
    mutable std::vector<qint32> m_advances;    // per BMP code unit, negative while not measured
    mutable std::unordered_map<char32_t, qreal> m_pairAdvances; // surrogate pairs measured
    mutable std::unordered_map<qsizetype, Wrap> m_wraps;        // long paragraphs by their start
};

#pragma once

#include "character_advances.h"

#include <textview/buffer/text_buffer.h>

#include <QFont>
#include <QString>

#include <map>
#include <unordered_map>
#include <vector>

// Where the lines of a box's text break at a given width: the layout cache over a TextBuffer,
// which it reads and never changes. Lines are wrapped lazily, only as far as a question needs: at
// blanks where possible, anywhere in a run too long for the width, and after at most
// maxLineLength code units whatever the text, so that no line costs more than that to lay out.
// Long paragraphs remember some of their wraps, so a second visit to the end of a 50 MB line
// costs little. A paragraph of millions of units starts a line afresh at every segmentLength
// units of the text (see segmentStart), so that no line far into it needs more than that
// wrapped to be found. Whoever edits the buffer tells the cache (textSet, textReplaced).
class TextLines {
public:
    // No visual line is longer than this.
    static constexpr qsizetype maxLineLength = 4096;
    // A run of characters that hardly advance (combining marks, zero-width characters) ends a
    // line after this many code units.
    static constexpr qsizetype maxThinRun = 256;
    // Tabs advance to the next multiple of this many pixels, as in Qt's own boxes.
    static constexpr qreal tabStop = 80;
    // A line starts at the end of the character (grapheme) at or just before each multiple of
    // this many units of the text that lies at least as far into its paragraph.
    static constexpr qsizetype segmentLength = qsizetype(1) << 20;

    explicit TextLines(const TextBuffer& buffer);
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    const TextBuffer& buffer() const { return m_buffer; }

    void setFont(const QFont& font);
    // The width lines wrap at; changing it forgets every wrap.
    void setWidth(qreal width);
    qreal width() const { return m_width; }

    // The buffer's whole text was set, or `edit` replaced `length` characters at `position`.
    void textSet();
    void textReplaced(qsizetype position, const TextBuffer::Edit& edit);

    // Visual lines are known by where they start. A position at a wrap belongs to the line that
    // starts there; a paragraph's end belongs to its last line.
    qsizetype lineStartOf(qsizetype position) const;
    // Where the line's text ends: at the next line's start, or at its paragraph's end.
    qsizetype lineEnd(qsizetype lineStart) const;
    // The next or previous line's start, or -1 past the first or last line.
    qsizetype nextLine(qsizetype lineStart) const;
    qsizetype previousLine(qsizetype lineStart) const;
    // Whether a line that ends at lineEnd is its paragraph's last (it is not wrapped).
    bool endsParagraph(qsizetype lineEnd) const;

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

    const QString& text() const { return m_buffer.text(); }
    qsizetype size() const { return m_buffer.size(); }
    // The wraps of the paragraph [first, end) found up to position, or over budget code units
    // more (all the way when negative).
    Wrap& extendWrap(qsizetype first, qsizetype end, qsizetype position, qsizetype budget) const;
    qsizetype wrapEnd(qsizetype start, qsizetype end) const;
    // The end of the paragraph that `from` stands in when it is near, else a point two lines'
    // bound on: no line from `from` or before it reaches that far, so the lines come out the
    // same, and nothing reads the rest of a long paragraph (the first paint of a text reads
    // only the lines it draws).
    qsizetype nearEnd(qsizetype from) const;
    // Where a line that reached maxLineLength at cap breaks.
    qsizetype cutAtBound(qsizetype start, qsizetype cap) const;
    void forgetWrapsFrom(qsizetype position);

    // Where a line starts afresh near the index-th multiple of segmentLength, or -1 where that
    // multiple is not far enough into its paragraph.
    qsizetype segmentStart(qsizetype index) const;
    // The segment start in (start, start + maxLineLength], else the largest qsizetype.
    qsizetype segmentAfter(qsizetype start) const;
    // A line start at or before position, for a position far into a long paragraph (no line
    // break within farAhead before it) whose wraps from its start are not known that far: an
    // anchor found before, or the segment start before it.
    qsizetype farStart(qsizetype position) const;
    // The line start of position, wrapping from the anchor `start`; lines on the way are kept.
    qsizetype walkFromAnchor(qsizetype start, qsizetype end, qsizetype position) const;
    void forgetAnchorsFrom(qsizetype position);

    const TextBuffer& m_buffer;
    qreal m_width = 1e9;
    qint64 m_fixedWidth = qint64(1e9) * 256;
    // Both are filled as questions reach, so they change under const.
    mutable CharacterAdvances m_advances;
    mutable std::unordered_map<qsizetype, Wrap> m_wraps; // long paragraphs by their start
    mutable std::vector<qsizetype> m_anchors;            // line starts found far, in order
    mutable std::map<qsizetype, qsizetype> m_segments;   // segmentStart by index, as found
};

#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The text of a several-line box and its paragraphs, which end at CR LF, LF or CR. How the text
// is drawn (fonts, widths, wrapped lines) is TextLines', which reads the text from here.
//
// Paragraph starts are not kept one by one: the text is cut into blocks of at most blockLength
// code units and blockStarts paragraph starts, each knowing how many paragraphs start in it, and
// a start is found again inside its block. A text of line feeds costs 24 bytes a block of 256
// lines, not 8 bytes a line. Blocks are counted only as far as questions reach, so setting a
// text reads none of it.
class TextBuffer {
public:
    static constexpr qsizetype blockLength = 2048;
    static constexpr qsizetype blockStarts = 256;

    // What an edit did to the paragraphs: where the first paragraph it touched starts (before
    // the edit), and whether it made or unmade a paragraph.
    struct Edit {
        qsizetype paragraphStart = 0;
        bool structural = false;
    };

    TextBuffer();

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    void setText(const QString& text);
    // Replaces `length` characters at `position` with `with`.
    Edit replace(qsizetype position, qsizetype length, QStringView with);

    qsizetype
    paragraphCount() const; // reads the whole text the first time: hasParagraph is cheaper
    bool hasParagraph(qsizetype index) const;
    qsizetype paragraphOf(qsizetype position) const;
    qsizetype paragraphStart(qsizetype index) const;
    // Where the paragraph's text ends, before its line break.
    qsizetype paragraphEnd(qsizetype index) const;

    // How far the paragraph starts are counted; counting them further, for work done ahead in
    // slices.
    qsizetype indexed() const { return m_index.scanned; }
    void indexTo(qsizetype position) const;

private:
    // Block b covers [blockStarts[b], the next block's start) and owns the paragraph starts p
    // with blockStarts[b] < p <= its end; startsBefore[b] counts those of the blocks before it,
    // and its last entry all of them. Blocks cover the text up to scanned. Questions count
    // further, so the index changes under const.
    struct Index {
        std::vector<qsizetype> blockStarts{0};
        std::vector<qsizetype> blockCounts{0};
        std::vector<qsizetype> startsBefore{0, 0};
        qsizetype scanned = 0;
    };

    // Cuts [from, to) of the text into blocks, appended to the given lists.
    void makeBlocks(qsizetype from, qsizetype to, std::vector<qsizetype>& starts,
                    std::vector<qsizetype>& counts) const;
    void countBlocks();
    size_t blockOf(qsizetype position) const;
    void scanBlock() const;

    QString m_text;
    mutable Index m_index;
};

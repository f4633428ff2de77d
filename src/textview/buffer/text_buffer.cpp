/*
 * Keeps a text together with an index that maps positions to paragraphs and back. The index cuts
 * the scanned front of the text into blocks and holds where each begins, how many paragraph starts
 * it owns and the running sum of those counts; a lookup binary-searches the blocks, then scans
 * inside one. Queries lengthen the index only as far as they need, so even const calls write to it
 * and two threads can't query one buffer at once. An edit recounts the blocks around it and shifts
 * the later ones.
 */
#include "text_buffer.h"

#include "line_breaks.h"

#include <algorithm>

TextBuffer::TextBuffer() = default;

// A block from start to end owns the paragraph starts in (start, end], so one right on the border
// belongs to the block before it. An empty range still gives one block, with no starts.
void TextBuffer::makeBlocks(qsizetype from, qsizetype to, std::vector<qsizetype>& starts,
                            std::vector<qsizetype>& counts) const
{
    // A block ends after blockLength code units or blockStarts paragraph starts, whichever
    // comes first, so that finding a start inside it stays short.
    qsizetype start = from;
    for (;;) {
        const qsizetype limit = std::min(to, start + blockLength);
        qsizetype wanted = blockStarts;
        const qsizetype last = LineBreaks::findStart(m_text, start, limit, wanted);
        const qsizetype end = last >= 0 ? last : limit;
        starts.push_back(start);
        counts.push_back(blockStarts - wanted);
        if (end >= to) {
            return;
        }
        start = end;
    }
}

void TextBuffer::countBlocks()
{
    std::vector<qsizetype>& before = m_index.startsBefore;
    before.resize(m_index.blockCounts.size() + 1);
    before[0] = 0;
    for (size_t b = 0; b < m_index.blockCounts.size(); ++b) {
        before[b + 1] = before[b] + m_index.blockCounts[b];
    }
}

void TextBuffer::setText(const QString& text)
{
    m_text = text;
    m_index.blockStarts.clear();
    m_index.blockCounts.clear();
    // startsBefore has one entry more than there are blocks; the last is the total so far.
    m_index.startsBefore.assign(1, 0);
    m_index.scanned = 0;
    // Even an empty text gets its first block here; blockOf needs one that begins at 0.
    scanBlock();
}

void TextBuffer::scanBlock() const
{
    Index& index = m_index;
    makeBlocks(index.scanned, std::min(size(), index.scanned + blockLength), index.blockStarts,
               index.blockCounts);
    for (size_t b = index.startsBefore.size() - 1; b < index.blockCounts.size(); ++b) {
        index.startsBefore.push_back(index.startsBefore.back() + index.blockCounts[b]);
    }
    index.scanned = std::min(size(), index.scanned + blockLength);
}

void TextBuffer::indexTo(qsizetype position) const
{
    while (m_index.scanned < size() && m_index.scanned <= position) {
        scanBlock();
    }
}

bool TextBuffer::hasParagraph(qsizetype index) const
{
    while (m_index.startsBefore.back() < index && m_index.scanned < size()) {
        scanBlock();
    }
    return index <= m_index.startsBefore.back();
}

qsizetype TextBuffer::paragraphCount() const
{
    indexTo(size());
    return m_index.startsBefore.back() + 1;
}

size_t TextBuffer::blockOf(qsizetype position) const
{
    const std::vector<qsizetype>& starts = m_index.blockStarts;
    // With blocks at 0, 100 and 250, position 99 gives block 0 and position 100 gives block 1.
    return size_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1;
}

TextBuffer::Edit TextBuffer::replace(qsizetype position, qsizetype length, QStringView with)
{
    const qsizetype oldSize = m_text.size();
    const QStringView removed = QStringView(m_text).sliced(position, length);
    Edit edit;
    // A CR just before the edit or an LF just after it may pair up or come apart: deleting the x
    // of "\rx\n" turns two breaks into one, though x is no break.
    edit.structural = LineBreaks::nextBreak(removed, 0, removed.size()) < removed.size() ||
                      LineBreaks::nextBreak(with, 0, with.size()) < with.size() ||
                      (position > 0 && m_text[position - 1] == u'\r') ||
                      (position + length < oldSize && m_text[position + length] == u'\n');
    // Inserting an LF at 2 in "a\rb" moves the second paragraph's start to 3, so the change is
    // reported from the paragraph that holds position - 1.
    edit.paragraphStart = paragraphStart(
        paragraphOf(edit.structural ? std::max<qsizetype>(position - 1, 0) : position));
    // The index must reach past the edit, or to the end of the text, before blocks are looked up
    // and scanned is shifted by delta.
    indexTo(position + length);

    // The blocks that own the starts the edit may make or unmake (after position - 1 up to
    // position + length) are counted again; the blocks after it only move.
    Index& index = m_index;
    const size_t low = blockOf(std::max<qsizetype>(position - 1, 0));
    const size_t high = blockOf(position + length);
    const qsizetype from = index.blockStarts[low];
    const qsizetype delta = with.size() - length;
    const qsizetype to =
        (high + 1 < index.blockStarts.size() ? index.blockStarts[high + 1] : index.scanned) + delta;
    index.scanned += delta;

    m_text.replace(position, length, with.data(), with.size());

    std::vector<qsizetype> starts;
    std::vector<qsizetype> counts;
    makeBlocks(from, to, starts, counts);
    // high is an index into the old list, so the shift comes before the erase and insert.
    for (size_t b = high + 1; b < index.blockStarts.size(); ++b) {
        index.blockStarts[b] += delta;
    }
    index.blockStarts.erase(index.blockStarts.begin() + qsizetype(low),
                            index.blockStarts.begin() + qsizetype(high) + 1);
    index.blockStarts.insert(index.blockStarts.begin() + qsizetype(low), starts.begin(),
                             starts.end());
    index.blockCounts.erase(index.blockCounts.begin() + qsizetype(low),
                            index.blockCounts.begin() + qsizetype(high) + 1);
    index.blockCounts.insert(index.blockCounts.begin() + qsizetype(low), counts.begin(),
                             counts.end());
    countBlocks();
    return edit;
}

qsizetype TextBuffer::paragraphOf(qsizetype position) const
{
    indexTo(position);
    const size_t block = blockOf(position);
    return m_index.startsBefore[block] +
           LineBreaks::countStarts(m_text, m_index.blockStarts[block], position);
}

qsizetype TextBuffer::paragraphStart(qsizetype index) const
{
    if (index <= 0) {
        return 0;
    }
    if (!hasParagraph(index)) {
        return size();
    }
    // The block that owns the index-th start, and that start inside it.
    const std::vector<qsizetype>& before = m_index.startsBefore;
    // With before = {0, 3, 3, 5}, index 4 gives block 2 and wanted 1; index 3 gives block 0,
    // passing over the block without starts.
    const size_t block =
        size_t(std::lower_bound(before.begin(), before.end(), index) - before.begin()) - 1;
    qsizetype wanted = index - before[block];
    const qsizetype end =
        block + 1 < m_index.blockStarts.size() ? m_index.blockStarts[block + 1] : size();
    const qsizetype start = LineBreaks::findStart(m_text, m_index.blockStarts[block], end, wanted);
    return start >= 0 ? start : end; // never short while the counts are right
}

qsizetype TextBuffer::paragraphEnd(qsizetype index) const
{
    if (!hasParagraph(index + 1)) {
        return m_text.size();
    }
    const qsizetype next = paragraphStart(index + 1);
    // The break is left out of the paragraph: in "ab\r\ncd" the next start is 4 and the end is 2.
    return (next >= 2 && m_text[next - 1] == u'\n' && m_text[next - 2] == u'\r') ? next - 2
                                                                                 : next - 1;
}

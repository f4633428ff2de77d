#include "text_lines.h"

#include "line_breaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Paragraphs shorter than this are wrapped afresh whenever asked: cheaper than remembering.
constexpr qsizetype longParagraph = 2048;
// How far back from the bound a line looks for the end of a character to break at.
constexpr qsizetype graphemeReach = 64;

bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == 0x3000;
}

constexpr qint32 blankMark = -1;
// Less than this (in 1/256 pixel) is a thin character.
constexpr qint32 thinAdvance = 64;
constexpr qint32 unknownMark = -2;
constexpr qreal fixedUnit = 256;

qint32 toFixed(qreal advance)
{
    return qint32(std::lround(advance * fixedUnit));
}

} // namespace

TextLines::TextLines() : m_metrics(m_font)
{
    setFont(m_font);
}

void TextLines::setFont(const QFont& font)
{
    m_font = font;
    m_metrics = QFontMetricsF(font);
    m_advances.clear(); // made when first needed, like the rest
    m_pairAdvances.clear();
    // Measured when first needed: a box that is never filled costs nothing at start-up.
    for (char16_t unit = 0; unit < 128; ++unit) {
        m_ascii[unit] = isBlank(unit) && unit != u' ' ? blankMark : unknownMark;
    }
    m_wraps.clear();
}

void TextLines::setWidth(qreal width)
{
    if (width != m_width) {
        m_width = width;
        m_fixedWidth = qint64(std::floor(width * fixedUnit));
        m_wraps.clear();
    }
}

void TextLines::makeBlocks(qsizetype from, qsizetype to, std::vector<qsizetype>& starts,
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

void TextLines::countBlocks()
{
    m_startsBefore.resize(m_blockCounts.size() + 1);
    m_startsBefore[0] = 0;
    for (size_t b = 0; b < m_blockCounts.size(); ++b) {
        m_startsBefore[b + 1] = m_startsBefore[b] + m_blockCounts[b];
    }
}

void TextLines::setText(const QString& text)
{
    m_text = text;
    m_wraps.clear();
    m_blockStarts.clear();
    m_blockCounts.clear();
    m_startsBefore.assign(1, 0);
    m_scanned = 0;
    scanBlock();
}

void TextLines::scanBlock() const
{
    makeBlocks(m_scanned, std::min(size(), m_scanned + blockLength), m_blockStarts, m_blockCounts);
    for (size_t b = m_startsBefore.size() - 1; b < m_blockCounts.size(); ++b) {
        m_startsBefore.push_back(m_startsBefore.back() + m_blockCounts[b]);
    }
    m_scanned = std::min(size(), m_scanned + blockLength);
}

void TextLines::scanTo(qsizetype position) const
{
    while (m_scanned < size() && m_scanned <= position) {
        scanBlock();
    }
}

bool TextLines::hasParagraph(qsizetype index) const
{
    while (m_startsBefore.back() < index && m_scanned < size()) {
        scanBlock();
    }
    return index <= m_startsBefore.back();
}

qsizetype TextLines::paragraphCount() const
{
    scanTo(size());
    return m_startsBefore.back() + 1;
}

void TextLines::replace(qsizetype position, qsizetype length, QStringView with)
{
    const qsizetype oldSize = m_text.size();
    const QStringView removed = QStringView(m_text).sliced(position, length);
    const bool structural = LineBreaks::nextBreak(removed, 0, removed.size()) < removed.size() ||
                            LineBreaks::nextBreak(with, 0, with.size()) < with.size() ||
                            (position > 0 && m_text[position - 1] == u'\r') ||
                            (position + length < oldSize && m_text[position + length] == u'\n');
    const qsizetype paragraph =
        paragraphOf(structural ? std::max<qsizetype>(position - 1, 0) : position);
    const qsizetype paragraphFirst = paragraphStart(paragraph);
    scanTo(position + length);

    if (structural) {
        forgetWrapsFrom(paragraphFirst);
    } else {
        // The wraps well before the edit stay: a line's break depends on no text beyond
        // maxLineLength (and two units more) from its start, so a line start that far before
        // the edit comes out the same.
        auto found = m_wraps.find(paragraphFirst);
        if (found != m_wraps.end()) {
            Wrap& wrap = found->second;
            const qsizetype safe = position - paragraphFirst - maxLineLength - 2;
            const auto at = std::upper_bound(wrap.samples.begin(), wrap.samples.end(),
                                             quint32(std::max<qsizetype>(safe, 0)));
            wrap.samples.resize(std::max<size_t>(size_t(at - wrap.samples.begin()), 1));
            wrap.last = paragraphFirst + wrap.samples.back();
            wrap.found = qsizetype(wrap.samples.size() - 1) * sample + 1;
            wrap.complete = false;
        }
        forgetWrapsFrom(paragraphFirst + 1);
    }

    // The blocks that own the starts the edit may make or unmake (after position - 1 up to
    // position + length) are counted again; the blocks after it only move.
    const auto blockOf = [this](qsizetype at) {
        return size_t(std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), at) -
                      m_blockStarts.begin()) -
               1;
    };
    const size_t low = blockOf(std::max<qsizetype>(position - 1, 0));
    const size_t high = blockOf(position + length);
    const qsizetype from = m_blockStarts[low];
    const qsizetype delta = with.size() - length;
    const qsizetype to =
        (high + 1 < m_blockStarts.size() ? m_blockStarts[high + 1] : m_scanned) + delta;
    m_scanned += delta;

    m_text.replace(position, length, with.data(), with.size());

    std::vector<qsizetype> starts;
    std::vector<qsizetype> counts;
    makeBlocks(from, to, starts, counts);
    for (size_t b = high + 1; b < m_blockStarts.size(); ++b) {
        m_blockStarts[b] += delta;
    }
    m_blockStarts.erase(m_blockStarts.begin() + qsizetype(low),
                        m_blockStarts.begin() + qsizetype(high) + 1);
    m_blockStarts.insert(m_blockStarts.begin() + qsizetype(low), starts.begin(), starts.end());
    m_blockCounts.erase(m_blockCounts.begin() + qsizetype(low),
                        m_blockCounts.begin() + qsizetype(high) + 1);
    m_blockCounts.insert(m_blockCounts.begin() + qsizetype(low), counts.begin(), counts.end());
    countBlocks();
}

void TextLines::forgetWrapsFrom(qsizetype position)
{
    std::erase_if(m_wraps, [position](const auto& entry) { return entry.first >= position; });
}

qsizetype TextLines::paragraphOf(qsizetype position) const
{
    scanTo(position);
    const size_t block =
        size_t(std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), position) -
               m_blockStarts.begin()) -
        1;
    return m_startsBefore[block] + LineBreaks::countStarts(m_text, m_blockStarts[block], position);
}

qsizetype TextLines::paragraphStart(qsizetype index) const
{
    if (index <= 0) {
        return 0;
    }
    if (!hasParagraph(index)) {
        return size();
    }
    // The block that owns the index-th start, and that start inside it.
    const size_t block =
        size_t(std::lower_bound(m_startsBefore.begin(), m_startsBefore.end(), index) -
               m_startsBefore.begin()) -
        1;
    qsizetype wanted = index - m_startsBefore[block];
    const qsizetype end = block + 1 < m_blockStarts.size() ? m_blockStarts[block + 1] : size();
    const qsizetype start = LineBreaks::findStart(m_text, m_blockStarts[block], end, wanted);
    return start >= 0 ? start : end; // never short while the counts are right
}

qsizetype TextLines::paragraphEnd(qsizetype index) const
{
    if (!hasParagraph(index + 1)) {
        return m_text.size();
    }
    const qsizetype next = paragraphStart(index + 1);
    return (next >= 2 && m_text[next - 1] == u'\n' && m_text[next - 2] == u'\r') ? next - 2
                                                                                 : next - 1;
}

qint32 TextLines::unitAdvance(char16_t unit) const
{
    if (m_advances.empty()) {
        m_advances.assign(0x10000, -1);
    }
    qint32& known = m_advances[unit];
    if (known < 0) {
        // Alone and in a run of its own kind a character may measure differently (shaping
        // and kerning); the larger keeps every wrapped line inside the width as drawn.
        constexpr int run = 8;
        known = toFixed(std::max(m_metrics.horizontalAdvance(QChar(unit)),
                                 m_metrics.horizontalAdvance(QString(run, QChar(unit))) / run));
    }
    return known;
}

qreal TextLines::advance(qsizetype position) const
{
    const char16_t unit = m_text[position].unicode();
    if (QChar::isHighSurrogate(unit) && position + 1 < m_text.size() &&
        m_text[position + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(unit, m_text[position + 1].unicode());
        const auto [known, added] = m_pairAdvances.try_emplace(code, 0);
        if (added) {
            known->second =
                m_metrics.horizontalAdvance(QStringView(m_text).sliced(position, 2).toString());
        }
        return known->second;
    }
    if (QChar::isLowSurrogate(unit) && position > 0 && m_text[position - 1].isHighSurrogate()) {
        return 0;
    }
    return unitAdvance(unit) / fixedUnit;
}

qsizetype TextLines::cutAtBound(qsizetype start, qsizetype cap) const
{
    // At the end of a character (a grapheme) near the bound, when there is one; else anywhere
    // but inside a surrogate pair.
    const qsizetype from = std::max(start, cap - graphemeReach);
    const qsizetype to = std::min(size(), cap + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               QStringView(m_text).sliced(from, to - from));
    finder.setPosition(cap - from);
    if (finder.isAtBoundary()) {
        return cap;
    }
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0) {
        return from + previous;
    }
    return m_text[cap].isLowSurrogate() && m_text[cap - 1].isHighSurrogate() ? cap - 1 : cap;
}

qsizetype TextLines::wrapEnd(qsizetype start, qsizetype paragraphEnd) const
{
    const char16_t* s = reinterpret_cast<const char16_t*>(m_text.constData());
    const qint32* ascii = m_ascii.data();
    const qint64 limit = m_fixedWidth;
    const qint64 tab = qint64(LineBreaks::tabStop * fixedUnit);
    // Blanks hang past the width and tabs, zero-width characters and marks may never reach
    // it: a line ends at the bound anyway.
    const qsizetype end = std::min(paragraphEnd, start + maxLineLength);
    qint64 x = 0;
    qsizetype lastBreak = -1;
    qsizetype thin = 0; // thin characters in a row, outside the four-at-a-time path
    qsizetype i = start;
    while (i < end) {
        // Four measured ASCII characters at a time while they fit: most of a long text. A
        // space ends no line by overflowing, so only where the last one stands is kept.
        while (i + 4 <= end) {
            const char16_t u0 = s[i], u1 = s[i + 1], u2 = s[i + 2], u3 = s[i + 3];
            if ((u0 | u1 | u2 | u3) >= 128) {
                break;
            }
            const qint32 w0 = ascii[u0], w1 = ascii[u1], w2 = ascii[u2], w3 = ascii[u3];
            const qint64 sum = qint64(w0) + w1 + w2 + w3;
            // Blanks, unknowns and thin characters take the path below.
            if (std::min(std::min(w0, w1), std::min(w2, w3)) < thinAdvance || x + sum > limit) {
                break;
            }
            x += sum;
            thin = 0;
            const unsigned spaces = unsigned(u0 == u' ') | unsigned(u1 == u' ') << 1 |
                                    unsigned(u2 == u' ') << 2 | unsigned(u3 == u' ') << 3;
            const qsizetype after = 32 - __builtin_clz(spaces | 1u); // past the last space
            lastBreak = spaces != 0 ? i + after : lastBreak;
            i += 4;
        }
        if (i >= end) {
            break;
        }
        const char16_t unit = s[i];
        qint32 w = unit < 128 ? ascii[unit] : unknownMark;
        if (unit < 128 && w == unknownMark) {
            w = m_ascii[unit] = unitAdvance(unit);
        }
        if (unit == u' ') {
            // Blanks hang past the width; a line may end after them. A run of them goes at once.
            do {
                x += w;
                ++i;
            } while (i < end && s[i] == u' ');
            thin = 0;
            lastBreak = i;
            continue;
        }
        if (unit == u'\t') {
            x = (x / tab + 1) * tab;
            for (++i; i < end && s[i] == u'\t'; ++i) {
                x += tab;
            }
            thin = 0;
            lastBreak = i;
            continue;
        }
        if (unit == 0x3000) {
            x += unitAdvance(unit);
            thin = 0;
            lastBreak = ++i;
            continue;
        }
        if (unit >= 128) {
            w = unit < 0xD800 ? unitAdvance(unit) : toFixed(advance(i));
        }
        if (x + w > limit && i > start) {
            break;
        }
        thin = w < thinAdvance ? thin + 1 : 0;
        if (thin > maxThinRun) {
            return cutAtBound(start, i);
        }
        x += w;
        ++i;
    }
    if (i >= end) {
        if (end == paragraphEnd) {
            return end;
        }
        return lastBreak > start ? lastBreak : cutAtBound(start, end);
    }
    if (lastBreak > start) {
        return lastBreak;
    }
    // A run too long for the width breaks anywhere, but not inside a character.
    while (i > start + 1 && (m_text[i].isLowSurrogate() || m_text[i].isMark())) {
        --i;
    }
    // A line too narrow for its one character still keeps a surrogate pair whole.
    return m_text[i].isLowSurrogate() && m_text[i - 1].isHighSurrogate() ? i + 1 : i;
}

qsizetype TextLines::drawnEnd(qsizetype lineStart, qsizetype lineEnd, qreal visible) const
{
    // A few characters past the edge keep the shaping of those at it.
    constexpr qsizetype past = 8;
    const qint64 limit = qint64(visible * fixedUnit);
    const qint64 tab = qint64(LineBreaks::tabStop * fixedUnit);
    qint64 x = 0;
    qsizetype thin = 0;
    qsizetype i = lineStart;
    for (; i < lineEnd && x <= limit && thin <= maxThinRun; ++i) {
        const char16_t unit = m_text[i].unicode();
        const qint32 w = unit == u'\t' ? qint32(tab - x % tab) : toFixed(advance(i));
        thin = w < thinAdvance ? thin + 1 : 0;
        x += w;
    }
    i = std::min(lineEnd, i + past);
    while (i < lineEnd && (m_text[i].isLowSurrogate() || m_text[i].isMark())) {
        ++i;
    }
    return i;
}

TextLines::Wrap& TextLines::extendWrap(qsizetype first, qsizetype end, qsizetype position,
                                       qsizetype budget) const
{
    const auto [entry, added] = m_wraps.try_emplace(first);
    Wrap& wrap = entry->second;
    if (added) {
        wrap.last = first;
    }
    const qsizetype stop = budget < 0 ? end : std::min(end, wrap.last + budget);
    while (!wrap.complete && wrap.last <= position && wrap.last < stop) {
        const qsizetype next = wrapEnd(wrap.last, end);
        if (next >= end) {
            wrap.complete = true;
            break;
        }
        wrap.last = next;
        if (wrap.found % sample == 0 && next - first <= std::numeric_limits<quint32>::max()) {
            wrap.samples.push_back(quint32(next - first));
        }
        ++wrap.found;
    }
    return wrap;
}

bool TextLines::wrapAhead(qsizetype position, qsizetype budget) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    if (m_scanned < position) {
        // The paragraph starts first, a slice at a time too.
        scanTo(std::min(position, m_scanned + budget));
        return false;
    }
    const qsizetype paragraph = paragraphOf(position);
    const qsizetype first = paragraphStart(paragraph);
    const qsizetype end = paragraphEnd(paragraph);
    if (end - first < longParagraph) {
        return true;
    }
    const Wrap& wrap = extendWrap(first, end, position, budget);
    return wrap.complete || wrap.last > position;
}

qsizetype TextLines::lineStartOf(qsizetype position) const
{
    const qsizetype paragraph = paragraphOf(position);
    const qsizetype first = paragraphStart(paragraph);
    const qsizetype end = paragraphEnd(paragraph);
    position = std::min(position, end);
    qsizetype start = first;
    if (end - first >= longParagraph) {
        const Wrap& wrap = extendWrap(first, end, position, -1);
        start = first +
                *(std::upper_bound(wrap.samples.begin(), wrap.samples.end(),
                                   quint32(std::min<qsizetype>(
                                       position - first, std::numeric_limits<quint32>::max()))) -
                  1);
    }
    for (;;) {
        const qsizetype next = wrapEnd(start, end);
        if (position < next || next >= end) {
            return start;
        }
        start = next;
    }
}

qsizetype TextLines::lineEnd(qsizetype lineStart) const
{
    return wrapEnd(lineStart, paragraphEnd(paragraphOf(lineStart)));
}

qsizetype TextLines::nextLine(qsizetype lineStart) const
{
    const qsizetype paragraph = paragraphOf(lineStart);
    const qsizetype end = paragraphEnd(paragraph);
    const qsizetype next = wrapEnd(lineStart, end);
    if (next < end) {
        return next;
    }
    return hasParagraph(paragraph + 1) ? paragraphStart(paragraph + 1) : -1;
}

qsizetype TextLines::previousLine(qsizetype lineStart) const
{
    const qsizetype paragraph = paragraphOf(lineStart);
    if (lineStart > paragraphStart(paragraph)) {
        return lineStartOf(lineStart - 1);
    }
    return paragraph > 0 ? lineStartOf(paragraphEnd(paragraph - 1)) : -1;
}

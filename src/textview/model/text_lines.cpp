#include "text_lines.h"

#include <textview/buffer/line_breaks.h>

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Paragraphs shorter than this are wrapped afresh whenever asked: cheaper than remembering.
constexpr qsizetype longParagraph = 2048;
// How far back from the bound a line looks for the end of a character to break at.
constexpr qsizetype graphemeReach = 64;

// A line's break reads no text further than this from its start: its bound, the grapheme ends
// looked at there, and those that place a segment start within it.
constexpr qsizetype lineReach = TextLines::maxLineLength + graphemeReach + 2;

// A multiple of segmentLength starts a line only this far into its paragraph, so that shorter
// paragraphs wrap as they would anywhere else.
constexpr qsizetype segmentLead = TextLines::segmentLength;
// A position this far into a paragraph, with the wraps from its start not known that far, starts
// from the segment start before it (there is always one that far in) rather than wrapping all
// that comes before it.
constexpr qsizetype farAhead =
    TextLines::segmentLength + segmentLead + 2 * TextLines::maxLineLength;

// Less than this (in 1/256 pixel) is a thin character.
constexpr qint32 thinAdvance = 64;
constexpr qreal fixedUnit = CharacterAdvances::fixedUnit;
constexpr qint32 unknownMark = CharacterAdvances::unknownMark;

qint32 toFixed(qreal advance)
{
    return CharacterAdvances::toFixed(advance);
}

} // namespace

TextLines::TextLines(const TextBuffer& buffer) : m_buffer(buffer) {}

void TextLines::setFont(const QFont& font)
{
    m_advances.setFont(font);
    m_wraps.clear();
    m_anchors.clear();
}

void TextLines::setWidth(qreal width)
{
    if (width != m_width) {
        m_width = width;
        m_fixedWidth = qint64(std::floor(width * fixedUnit));
        m_wraps.clear();
        m_anchors.clear();
    }
}

void TextLines::textSet()
{
    m_wraps.clear();
    m_anchors.clear();
    m_segments.clear();
}

void TextLines::textReplaced(qsizetype position, const TextBuffer::Edit& edit)
{
    const qsizetype paragraphFirst = edit.paragraphStart;
    // A segment start reads the text up to two units past its multiple.
    m_segments.erase(m_segments.upper_bound((position - 2) / segmentLength), m_segments.end());
    if (edit.structural) {
        forgetWrapsFrom(paragraphFirst);
        forgetAnchorsFrom(paragraphFirst);
        return;
    }
    forgetAnchorsFrom(position - lineReach);
    // The wraps well before the edit stay: a line's break depends on no text beyond lineReach
    // from its start, so a line start that far before the edit comes out the same.
    auto found = m_wraps.find(paragraphFirst);
    if (found != m_wraps.end()) {
        Wrap& wrap = found->second;
        const qsizetype safe = position - paragraphFirst - lineReach;
        const auto at = std::upper_bound(wrap.samples.begin(), wrap.samples.end(),
                                         quint32(std::max<qsizetype>(safe, 0)));
        wrap.samples.resize(std::max<size_t>(size_t(at - wrap.samples.begin()), 1));
        wrap.last = paragraphFirst + wrap.samples.back();
        wrap.found = qsizetype(wrap.samples.size() - 1) * sample + 1;
        wrap.complete = false;
    }
    forgetWrapsFrom(paragraphFirst + 1);
}

void TextLines::forgetAnchorsFrom(qsizetype position)
{
    m_anchors.erase(std::lower_bound(m_anchors.begin(), m_anchors.end(), position),
                    m_anchors.end());
}

void TextLines::forgetWrapsFrom(qsizetype position)
{
    std::erase_if(m_wraps, [position](const auto& entry) { return entry.first >= position; });
}

qreal TextLines::advance(qsizetype position) const
{
    const QString& text = this->text();
    const char16_t unit = text[position].unicode();
    if (QChar::isHighSurrogate(unit) && position + 1 < text.size() &&
        text[position + 1].isLowSurrogate()) {
        return m_advances.pair(QStringView(text).sliced(position, 2));
    }
    if (QChar::isLowSurrogate(unit) && position > 0 && text[position - 1].isHighSurrogate()) {
        return 0;
    }
    return m_advances.unit(unit) / fixedUnit;
}

qsizetype TextLines::cutAtBound(qsizetype start, qsizetype cap) const
{
    // At the end of a character (a grapheme) near the bound, when there is one; else anywhere
    // but inside a surrogate pair.
    const qsizetype from = std::max(start, cap - graphemeReach);
    const qsizetype to = std::min(size(), cap + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               QStringView(text()).sliced(from, to - from));
    finder.setPosition(cap - from);
    if (finder.isAtBoundary()) {
        return cap;
    }
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0) {
        return from + previous;
    }
    return text()[cap].isLowSurrogate() && text()[cap - 1].isHighSurrogate() ? cap - 1 : cap;
}

qsizetype TextLines::segmentStart(qsizetype index) const
{
    const auto [entry, added] = m_segments.try_emplace(index, -1);
    if (added) {
        const qsizetype multiple = index * segmentLength;
        // Only where the paragraph runs segmentLead units before it, and goes on after it.
        if (index > 0 && multiple < size() &&
            LineBreaks::nextBreak(text(), multiple - segmentLead, multiple + 1) == multiple + 1) {
            entry->second = cutAtBound(multiple - graphemeReach, multiple);
        }
    }
    return entry->second;
}

qsizetype TextLines::segmentAfter(qsizetype start) const
{
    // A segment start lies at most graphemeReach before its multiple: only one multiple can
    // place one within a line from start.
    const qsizetype index = (start + maxLineLength + graphemeReach) / segmentLength;
    if (index * segmentLength > start) {
        const qsizetype found = segmentStart(index);
        if (found > start) {
            return found;
        }
    }
    return std::numeric_limits<qsizetype>::max();
}

qsizetype TextLines::wrapEnd(qsizetype start, qsizetype paragraphEnd) const
{
    // A segment start ends the line before it as a paragraph's end would.
    paragraphEnd = std::min(paragraphEnd, segmentAfter(start));
    const char16_t* s = reinterpret_cast<const char16_t*>(text().constData());
    const qint32* ascii = m_advances.ascii();
    const qint64 limit = m_fixedWidth;
    const qint64 tab = qint64(tabStop * fixedUnit);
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
            w = m_advances.unit(unit);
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
            x += m_advances.unit(unit);
            thin = 0;
            lastBreak = ++i;
            continue;
        }
        if (unit >= 128) {
            w = unit < 0xD800 ? m_advances.unit(unit) : toFixed(advance(i));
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
    // A run of markup (a one-line XML document) breaks between tags where one ends late in the
    // line, not in the middle of a name; the look back is a fifth of the line, so it costs little.
    for (qsizetype k = i; k > start && (k - start) * 5 > (i - start) * 4; --k) {
        if (s[k - 1] == u'>' || s[k] == u'<') {
            return k;
        }
    }
    // A run too long for the width breaks anywhere else, but not inside a character.
    while (i > start + 1 && (text()[i].isLowSurrogate() || text()[i].isMark())) {
        --i;
    }
    // A line too narrow for its one character still keeps a surrogate pair whole.
    return text()[i].isLowSurrogate() && text()[i - 1].isHighSurrogate() ? i + 1 : i;
}

qsizetype TextLines::drawnEnd(qsizetype lineStart, qsizetype lineEnd, qreal visible) const
{
    // A few characters past the edge keep the shaping of those at it.
    constexpr qsizetype past = 8;
    const qint64 limit = qint64(visible * fixedUnit);
    const qint64 tab = qint64(tabStop * fixedUnit);
    qint64 x = 0;
    qsizetype thin = 0;
    qsizetype i = lineStart;
    for (; i < lineEnd && x <= limit && thin <= maxThinRun; ++i) {
        const char16_t unit = text()[i].unicode();
        const qint32 w = unit == u'\t' ? qint32(tab - x % tab) : toFixed(advance(i));
        thin = w < thinAdvance ? thin + 1 : 0;
        x += w;
    }
    i = std::min(lineEnd, i + past);
    while (i < lineEnd && (text()[i].isLowSurrogate() || text()[i].isMark())) {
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
    if (m_buffer.indexed() < position) {
        // The paragraph starts first, a slice at a time too.
        m_buffer.indexTo(std::min(position, m_buffer.indexed() + budget));
        return false;
    }
    const qsizetype paragraph = m_buffer.paragraphOf(position);
    const qsizetype first = m_buffer.paragraphStart(paragraph);
    const qsizetype end = m_buffer.paragraphEnd(paragraph);
    if (end - first < longParagraph) {
        return true;
    }
    const Wrap& wrap = extendWrap(first, end, position, budget);
    return wrap.complete || wrap.last > position;
}

qsizetype TextLines::nearEnd(qsizetype from) const
{
    const qsizetype reach = std::min(size(), from + 2 * maxLineLength + 2);
    return LineBreaks::nextBreak(text(), from, reach);
}

qsizetype TextLines::farStart(qsizetype position) const
{
    if (position <= farAhead ||
        LineBreaks::nextBreak(text(), position - farAhead, position) != position) {
        return -1; // near enough to a paragraph's start to wrap from there
    }
    // The segment start whose multiple lies graphemeReach or more before position: its
    // paragraph runs segmentLead units before it, all within farAhead.
    const qsizetype segment = segmentStart((position - graphemeReach) / segmentLength);
    Q_ASSERT(segment >= 0 && segment <= position);
    // Or a line start found before in this paragraph, when it is nearer.
    const auto after = std::upper_bound(m_anchors.begin(), m_anchors.end(), position);
    if (after != m_anchors.begin() && *(after - 1) > segment) {
        return *(after - 1);
    }
    return segment;
}

qsizetype TextLines::walkFromAnchor(qsizetype start, qsizetype end, qsizetype position) const
{
    // Every so many lines on the way becomes an anchor too, so that the lines above position
    // (scrolling up from the end, say) start from near them.
    constexpr qsizetype every = 64;
    std::vector<qsizetype> found;
    for (qsizetype n = 1;; ++n) {
        const qsizetype next = wrapEnd(start, end);
        if (position < next || next >= end) {
            break;
        }
        start = next;
        if (n % every == 0) {
            found.push_back(start);
        }
    }
    if (!found.empty()) {
        const auto from = std::lower_bound(m_anchors.begin(), m_anchors.end(), found.front());
        const auto to = std::upper_bound(from, m_anchors.end(), found.back());
        std::vector<qsizetype> merged;
        merged.reserve(size_t(to - from) + found.size());
        std::set_union(from, to, found.begin(), found.end(), std::back_inserter(merged));
        const qsizetype at = from - m_anchors.begin();
        m_anchors.erase(from, to);
        m_anchors.insert(m_anchors.begin() + at, merged.begin(), merged.end());
    }
    return start;
}

qsizetype TextLines::lineStartOf(qsizetype position) const
{
    qsizetype start = -1;
    qsizetype first = -1;
    if (position > farAhead) {
        // A long paragraph's wraps may reach past position (it then lies between two of its
        // line starts), or end near before it with no line break between: no paragraph start
        // needs looking for. Else a line start is found near.
        for (const auto& [paragraph, wrap] : m_wraps) {
            if (paragraph < position &&
                (position < wrap.last ||
                 (position - wrap.last <= segmentLength &&
                  LineBreaks::nextBreak(text(), wrap.last, position) == position))) {
                first = paragraph;
                break;
            }
        }
        if (first < 0) {
            start = farStart(position);
        }
    }
    qsizetype end;
    if (start >= 0) {
        end = nearEnd(std::max(start, position - 1));
        position = std::min(position, end);
        return walkFromAnchor(start, end, position);
    } else {
        if (first < 0) {
            first = m_buffer.paragraphStart(m_buffer.paragraphOf(position));
        }
        // From the character before: a position inside a CR LF belongs to the end before it.
        end = nearEnd(std::max(first, position - 1));
        position = std::min(position, end);
        start = first;
        if (end - first >= longParagraph) {
            const Wrap& wrap = extendWrap(first, end, position, -1);
            start =
                first +
                *(std::upper_bound(wrap.samples.begin(), wrap.samples.end(),
                                   quint32(std::min<qsizetype>(
                                       position - first, std::numeric_limits<quint32>::max()))) -
                  1);
        }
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
    return wrapEnd(lineStart, nearEnd(lineStart));
}

qsizetype TextLines::nextLine(qsizetype lineStart) const
{
    const qsizetype end = nearEnd(lineStart);
    const qsizetype next = wrapEnd(lineStart, end);
    if (next < end) {
        return next;
    }
    // The paragraph's end: the next line starts after its line break.
    if (end >= size()) {
        return -1;
    }
    return end + (text()[end] == u'\r' && end + 1 < size() && text()[end + 1] == u'\n' ? 2 : 1);
}

bool TextLines::endsParagraph(qsizetype lineEnd) const
{
    return lineEnd >= size() || LineBreaks::isBreak(text()[lineEnd]);
}

qsizetype TextLines::previousLine(qsizetype lineStart) const
{
    // Inside a paragraph the line holding the character before; at a paragraph's start the
    // previous paragraph's last line (a position inside a CR LF belongs to the end before it).
    return lineStart > 0 ? lineStartOf(lineStart - 1) : -1;
}

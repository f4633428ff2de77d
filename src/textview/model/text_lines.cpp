#include "text_lines.h"

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Paragraphs shorter than this are wrapped afresh whenever asked: cheaper than remembering.
constexpr qsizetype longParagraph = 2048;
// Tabs advance to the next multiple of this, as in Qt's own boxes.
constexpr qreal tabStop = 80;

bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == 0x3000;
}

constexpr qint32 blankMark = -1;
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

void TextLines::setText(const QString& text)
{
    m_text = text;
    m_paragraphStarts.assign(1, 0);
    m_wraps.clear();
    // Finding the line breaks is the only pass over the whole text, so it looks at eight
    // characters at a time.
    const char16_t* s = reinterpret_cast<const char16_t*>(m_text.constData());
    const qsizetype size = m_text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr));
        if (_mm_movemask_epi8(hits) == 0) {
            continue;
        }
        for (qsizetype k = i; k < i + 8; ++k) {
            if (s[k] == u'\n' ? !(k > 0 && s[k - 1] == u'\r') : s[k] == u'\r') {
                m_paragraphStarts.push_back(
                    s[k] == u'\r' && k + 1 < size && s[k + 1] == u'\n' ? k + 2 : k + 1);
            }
        }
    }
#endif
    for (; i < size; ++i) {
        if (s[i] == u'\n' ? !(i > 0 && s[i - 1] == u'\r') : s[i] == u'\r') {
            m_paragraphStarts.push_back(s[i] == u'\r' && i + 1 < size && s[i + 1] == u'\n' ? i + 2
                                                                                           : i + 1);
        }
    }
}

void TextLines::findParagraphStarts(QStringView text, qsizetype, qsizetype from, qsizetype to,
                                    std::vector<qsizetype>& out)
{
    // Breaks at indices [from, to]; a start is the index after a whole break.
    for (qsizetype j = std::max<qsizetype>(from, 0); j <= to && j < text.size(); ++j) {
        const QChar c = text[j];
        if (c == u'\r') {
            out.push_back(j + 1 < text.size() && text[j + 1] == u'\n' ? j + 2 : j + 1);
        } else if (c == u'\n' && !(j > 0 && text[j - 1] == u'\r')) {
            out.push_back(j + 1);
        }
    }
}

void TextLines::replace(qsizetype position, qsizetype length, QStringView with)
{
    const qsizetype oldSize = m_text.size();
    const QStringView removed = QStringView(m_text).sliced(position, length);
    const bool structural = removed.contains(u'\n') || removed.contains(u'\r') ||
                            with.contains(u'\n') || with.contains(u'\r') ||
                            (position > 0 && m_text[position - 1] == u'\r') ||
                            (position + length < oldSize && m_text[position + length] == u'\n');
    const qsizetype paragraph =
        paragraphOf(structural ? std::max<qsizetype>(position - 1, 0) : position);
    const qsizetype paragraphFirst = paragraphStart(paragraph);

    if (structural) {
        forgetWrapsFrom(paragraphFirst);
    } else {
        // Lines before the one ahead of the edit keep their wraps: a line's break depends only
        // on the text up to the first character that did not fit on it.
        auto found = m_wraps.find(paragraphFirst);
        if (found != m_wraps.end()) {
            std::vector<qsizetype>& starts = found->second.starts;
            const auto line = std::upper_bound(starts.begin(), starts.end(), position) - 1;
            starts.resize(std::max<size_t>(size_t(line - starts.begin()), 1));
            found->second.complete = false;
        }
        forgetWrapsFrom(paragraphFirst + 1);
    }

    const qsizetype delta = with.size() - length;
    if (!structural) {
        // No break comes or goes: the paragraphs after the edit only move.
        auto after = std::upper_bound(m_paragraphStarts.begin(), m_paragraphStarts.end(), position);
        for (; after != m_paragraphStarts.end(); ++after) {
            *after += delta;
        }
        m_text.replace(position, length, with.toString());
        return;
    }
    // Starts that the edit may make or unmake are found again around it.
    auto first = std::lower_bound(m_paragraphStarts.begin(), m_paragraphStarts.end(),
                                  std::max<qsizetype>(position, 1));
    auto last = std::upper_bound(first, m_paragraphStarts.end(), position + length + 1);
    for (auto it = last; it != m_paragraphStarts.end(); ++it) {
        *it += delta;
    }
    const auto at = m_paragraphStarts.erase(first, last);

    m_text.replace(position, length, with.toString());

    std::vector<qsizetype> added;
    findParagraphStarts(m_text, 0, position - 2, position + with.size(), added);
    std::erase_if(added, [&](qsizetype s) {
        return s < std::max<qsizetype>(position, 1) || s > position + with.size() + 1;
    });
    m_paragraphStarts.insert(at, added.begin(), added.end());
}

void TextLines::forgetWrapsFrom(qsizetype position)
{
    std::erase_if(m_wraps, [position](const auto& entry) { return entry.first >= position; });
}

qsizetype TextLines::paragraphOf(qsizetype position) const
{
    const auto it = std::upper_bound(m_paragraphStarts.begin(), m_paragraphStarts.end(), position);
    return qsizetype(it - m_paragraphStarts.begin()) - 1;
}

qsizetype TextLines::paragraphEnd(qsizetype index) const
{
    if (index + 1 >= paragraphCount()) {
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
        return m_metrics.horizontalAdvance(QStringView(m_text).sliced(position, 2).toString());
    }
    if (QChar::isLowSurrogate(unit) && position > 0 && m_text[position - 1].isHighSurrogate()) {
        return 0;
    }
    return unitAdvance(unit) / fixedUnit;
}

qsizetype TextLines::wrapEnd(qsizetype start, qsizetype end) const
{
    const char16_t* s = reinterpret_cast<const char16_t*>(m_text.constData());
    const qint32* ascii = m_ascii.data();
    const qint64 limit = m_fixedWidth;
    const qint64 tab = qint64(tabStop * fixedUnit);
    qint64 x = 0;
    qsizetype lastBreak = -1;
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
            if ((w0 | w1 | w2 | w3) < 0 || x + sum > limit) {
                break;
            }
            x += sum;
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
            // Blanks hang past the width; a line may end after them.
            x += w;
            lastBreak = ++i;
            continue;
        }
        if (w == blankMark || unit == 0x3000) {
            x = unit == u'\t' ? (x / tab + 1) * tab : x + unitAdvance(unit);
            lastBreak = ++i;
            continue;
        }
        if (unit >= 128) {
            w = unit < 0xD800 ? unitAdvance(unit) : toFixed(advance(i));
        }
        if (x + w > limit && i > start) {
            break;
        }
        x += w;
        ++i;
    }
    if (i >= end) {
        return end;
    }
    if (lastBreak > start) {
        return lastBreak;
    }
    // A run too long for the width breaks anywhere, but not inside a character.
    while (i > start + 1 && (m_text[i].isLowSurrogate() || m_text[i].isMark())) {
        --i;
    }
    return i;
}

qsizetype TextLines::lineStartOf(qsizetype position) const
{
    const qsizetype paragraph = paragraphOf(position);
    const qsizetype first = paragraphStart(paragraph);
    const qsizetype end = paragraphEnd(paragraph);
    position = std::min(position, end);
    if (end - first < longParagraph) {
        qsizetype start = first;
        for (;;) {
            const qsizetype next = wrapEnd(start, end);
            if (position < next || next >= end) {
                return start;
            }
            start = next;
        }
    }
    Wrap& wrap = m_wraps[first];
    if (wrap.starts.empty()) {
        wrap.starts.push_back(first);
    }
    while (!wrap.complete && wrap.starts.back() <= position) {
        const qsizetype next = wrapEnd(wrap.starts.back(), end);
        if (next >= end) {
            wrap.complete = true;
        } else {
            wrap.starts.push_back(next);
        }
    }
    return *(std::upper_bound(wrap.starts.begin(), wrap.starts.end(), position) - 1);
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
    return paragraph + 1 < paragraphCount() ? paragraphStart(paragraph + 1) : -1;
}

qsizetype TextLines::previousLine(qsizetype lineStart) const
{
    const qsizetype paragraph = paragraphOf(lineStart);
    if (lineStart > paragraphStart(paragraph)) {
        return lineStartOf(lineStart - 1);
    }
    return paragraph > 0 ? lineStartOf(paragraphEnd(paragraph - 1)) : -1;
}

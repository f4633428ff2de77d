#include "line_breaks.h"

#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace LineBreaks {

qsizetype nextBreak(QStringView text, qsizetype from, qsizetype to)
{
    // Finding the line breaks is the only pass over the whole of a text, so it looks at eight
    // characters at a time.
    const char16_t* s = text.utf16();
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    for (; i + 8 <= to; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)));
        if (hits != 0) {
            return i + __builtin_ctz(unsigned(hits)) / 2;
        }
    }
#endif
    for (; i < to; ++i) {
        if (s[i] == u'\n' || s[i] == u'\r') {
            return i;
        }
    }
    return to;
}

qsizetype findStart(QStringView text, qsizetype from, qsizetype to, qsizetype& wanted)
{
    // The breaks at k in [from, to) start paragraphs at k + 1. Eight at a time where the unit
    // after them is in the text: a start follows each LF and each CR that no LF follows.
    const char16_t* s = text.utf16();
    qsizetype k = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    for (; k + 8 <= to && k + 8 < text.size(); k += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i isLf = _mm_cmpeq_epi16(units, lf);
        const __m128i isCr = _mm_cmpeq_epi16(units, cr);
        if (_mm_movemask_epi8(_mm_or_si128(isLf, isCr)) == 0) {
            continue; // most of a text
        }
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1));
        const __m128i starts =
            _mm_or_si128(isLf, _mm_andnot_si128(_mm_cmpeq_epi16(next, lf), isCr));
        // One bit a unit, added up without a popcount instruction (not in the base x86-64).
        unsigned bits = unsigned(_mm_movemask_epi8(starts)) & 0x5555u;
        bits = (bits & 0x3333u) + ((bits >> 2) & 0x3333u);
        bits = (bits & 0x0F0Fu) + ((bits >> 4) & 0x0F0Fu);
        const qsizetype count = qsizetype((bits & 0xFFu) + (bits >> 8));
        if (count >= wanted) {
            break; // the wanted one is in these eight
        }
        wanted -= count;
    }
#endif
    for (k = nextBreak(text, k, to); k < to; k = nextBreak(text, k + 1, to)) {
        if (startsParagraph(text, k + 1) && --wanted == 0) {
            return k + 1;
        }
    }
    return -1;
}

qsizetype countStarts(QStringView text, qsizetype from, qsizetype to)
{
    constexpr qsizetype all = std::numeric_limits<qsizetype>::max();
    qsizetype wanted = all;
    findStart(text, from, to, wanted);
    return all - wanted;
}

QString withCrLf(const QString& text)
{
    bool lone = false;
    for (qsizetype i = nextBreak(text, 0, text.size()); i < text.size() && !lone;
         i = nextBreak(text, i + 1, text.size())) {
        if (text[i] == u'\r') {
            lone = i + 1 == text.size() || text[i + 1] != u'\n';
            ++i; // past the LF of a CR LF
        } else {
            lone = true;
        }
    }
    if (!lone) {
        return text;
    }
    QString result;
    result.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isBreak(c)) {
            result += u"\r\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace LineBreaks

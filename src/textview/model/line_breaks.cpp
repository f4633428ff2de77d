#include "line_breaks.h"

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

qsizetype countStarts(QStringView text, qsizetype from, qsizetype to)
{
    qsizetype count = 0;
    // A start at p follows the break at p - 1.
    for (qsizetype i = nextBreak(text, from, to); i < to; i = nextBreak(text, i + 1, to)) {
        count += startsParagraph(text, i + 1) ? 1 : 0;
    }
    return count;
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

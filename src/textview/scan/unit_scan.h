#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding code units in UTF-16 text eight at a time, where the processor allows.
namespace UnitScan {

// The first unit in [p, end) equal to a or to b, or end.
inline const char16_t* findEither(const char16_t* p, const char16_t* end, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(short(a));
    const __m128i wantB = _mm_set1_epi16(short(b));
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB));
        if (const int mask = _mm_movemask_epi8(hit)) {
            return p + __builtin_ctz(unsigned(mask)) / 2;
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b) {
            return p;
        }
    }
    return end;
}

inline const char16_t* find(const char16_t* p, const char16_t* end, char16_t a)
{
    return findEither(p, end, a, a);
}

} // namespace UnitScan

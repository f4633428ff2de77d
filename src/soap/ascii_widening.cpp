/*
 * Widens the leading ASCII bytes of a text to UTF-16 units and returns how many it wrote.
 * widenAscii picks a widening once and widenAsciiWith runs it; the vector routines go block by
 * block and stop at a block with a byte past ASCII or when less than a block is left. The caller
 * has to decode the rest from the returned count on, which may be everything.
 */
#include "ascii_widening.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WS_WIDENING_X86 1
#endif

namespace {

#ifdef WS_WIDENING_X86

constexpr qsizetype block = 32;

// The first units widened one by one, until out is lined up for the streaming stores: fewer
// than a block, whose bytes have been found ASCII. How many.
qsizetype lineUp(const char* bytes, char16_t* out, std::uintptr_t alignment)
{
    qsizetype at = 0;
    // Each unit moves the address by 2, so out must itself be aligned for char16_t or this never
    // ends. An address 20 past a multiple of 32 takes 6 steps; the most is 15 for an alignment of
    // 32.
    while ((reinterpret_cast<std::uintptr_t>(out + at) & (alignment - 1)) != 0) {
        out[at] = char16_t(static_cast<unsigned char>(bytes[at]));
        ++at;
    }
    return at;
}

__attribute__((target("avx2"))) qsizetype widenAvx2(const char* bytes, qsizetype size,
                                                    char16_t* out)
{
    if (size < block) {
        return 0;
    }
    // A first block past ASCII: nothing lined up in vain.
    if (_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes))) != 0) {
        return 0;
    }
    qsizetype at = lineUp(bytes, out, 32);
    for (; at + block <= size; at += block) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        // The mask holds the top bit of each byte, so it is not zero when one is 0x80 or more. The
        // whole block is then left, its ASCII bytes included.
        if (_mm256_movemask_epi8(in) != 0) {
            break;
        }
        auto* to = reinterpret_cast<__m256i*>(out + at);
        // Streaming stores fault on an unaligned address; 32 bytes fill 64 bytes of out, so the
        // alignment from lineUp holds.
        _mm256_stream_si256(to, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(in)));
        _mm256_stream_si256(to + 1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(in, 1)));
    }
    _mm_sfence(); // the streamed units are seen before anything written after them
    return at;
}

qsizetype widenSse2(const char* bytes, qsizetype size, char16_t* out)
{
    if (size < block) {
        return 0;
    }
    const auto past = [](__m128i in) { return _mm_movemask_epi8(in) != 0; };
    const auto* first = reinterpret_cast<const __m128i*>(bytes);
    if (past(_mm_or_si128(_mm_loadu_si128(first), _mm_loadu_si128(first + 1)))) {
        return 0;
    }
    qsizetype at = lineUp(bytes, out, 16);
    const __m128i zero = _mm_setzero_si128();
    for (; at + block <= size; at += block) {
        const auto* from = reinterpret_cast<const __m128i*>(bytes + at);
        const __m128i low = _mm_loadu_si128(from);
        const __m128i high = _mm_loadu_si128(from + 1);
        if (past(_mm_or_si128(low, high))) {
            break;
        }
        auto* to = reinterpret_cast<__m128i*>(out + at);
        // A zero byte after each text byte makes a little-endian unit: 0x41 becomes 0x0041.
        _mm_stream_si128(to, _mm_unpacklo_epi8(low, zero));
        _mm_stream_si128(to + 1, _mm_unpackhi_epi8(low, zero));
        _mm_stream_si128(to + 2, _mm_unpacklo_epi8(high, zero));
        _mm_stream_si128(to + 3, _mm_unpackhi_epi8(high, zero));
    }
    _mm_sfence();
    return at;
}

#endif

} // namespace

QList<Widening> availableWidenings()
{
    // Ordered from plainest to widest, because widenAscii takes the last.
    QList<Widening> widenings{Widening::None};
#ifdef WS_WIDENING_X86
    widenings.append(Widening::Sse2); // every x86-64 processor has it
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        widenings.append(Widening::Avx2);
    }
#endif
    return widenings;
}

// The widening should come from availableWidenings: AVX2 instructions fault on a processor without
// them.
qsizetype widenAsciiWith(Widening widening, QByteArrayView bytes, char16_t* out)
{
    switch (widening) {
#ifdef WS_WIDENING_X86
    case Widening::Avx2:
        return widenAvx2(bytes.data(), bytes.size(), out);
    case Widening::Sse2:
        return widenSse2(bytes.data(), bytes.size(), out);
#endif
    default:
        return 0; // Qt's decoder takes it all
    }
}

qsizetype widenAscii(QByteArrayView bytes, char16_t* out)
{
    static const Widening best = availableWidenings().last();
    return widenAsciiWith(best, bytes, out);
}

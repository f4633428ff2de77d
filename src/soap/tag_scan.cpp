#include "tag_scan.h"

#include "upper_case.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WS_TAG_SCAN_X86 1
#endif

FirstUnits::FirstUnits() : m_all(0x10000, false) {}

void FirstUnits::add(char16_t upperUnit)
{
    m_all[upperUnit] = true;
    // An ASCII unit upper-cases to an ASCII unit: both cases of a letter stand for it.
    if (upperUnit < 0x80) {
        addAscii(upperUnit);
        if (upperUnit >= u'A' && upperUnit <= u'Z') {
            addAscii(char16_t(upperUnit + 0x20));
        }
    }
}

void FirstUnits::addAscii(char16_t unit)
{
    if (m_ascii[unit]) {
        return;
    }
    m_ascii[unit] = true;
    if (size_t(m_count) < m_list.size()) {
        m_list[size_t(m_count)] = unit;
    }
    ++m_count;
    m_nibbles[unit & 0xf] |= static_cast<unsigned char>(1U << (unit >> 4));
}

bool FirstUnits::startsAtOther(QStringView text, qsizetype i) const
{
    return m_all[upperUnitAt(text, i)]; // (U+0131 upper-cases to "I", for one)
}

namespace {

bool opensWanted(QStringView text, qsizetype at, const FirstUnits& firsts)
{
    const qsizetype size = text.size();
    return at + 1 < size &&
           (firsts.startsAt(text, at + 1) ||
            (text[at + 1] == u'/' && at + 2 < size && firsts.startsAt(text, at + 2)));
}

qsizetype findOneByOne(QStringView text, qsizetype from, qsizetype limit, const FirstUnits& firsts)
{
    const char16_t* const units = text.utf16();
    for (qsizetype at = from; at < limit; ++at) {
        if (units[at] == u'<' && opensWanted(text, at, firsts)) {
            return at;
        }
    }
    return -1;
}

#ifdef WS_TAG_SCAN_X86

// Each "<" of a block, lowest first: the mask has two bits a code unit.
qsizetype wantedInMask(unsigned mask, qsizetype blockStart, QStringView text,
                       const FirstUnits& firsts)
{
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        const qsizetype at = blockStart + bit / 2;
        if (opensWanted(text, at, firsts)) {
            return at;
        }
        mask &= ~(3U << bit);
    }
    return -1;
}

// The tags of a text dense with tags mostly open names no wanted name starts like: the units
// after each "<" (and after "</") are checked in the vector, all at once, so that only the
// "<" that may open a wanted tag are looked at one by one. Any unit past ASCII may (it is
// upper-cased first), and the check one by one still decides.

// All ones where a unit cannot start a name. An ASCII unit's low nibble picks a byte of byLow,
// its high nibble a bit of it.
__attribute__((target("avx2"), always_inline)) inline __m256i cannotStart(__m256i block,
                                                                          __m256i byLow)
{
    const __m256i byHigh =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16,
                         32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi16(0x0f);
    const __m256i low = _mm256_shuffle_epi8(byLow, _mm256_and_si256(block, nibble));
    const __m256i high =
        _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble));
    const __m256i hit = _mm256_and_si256(_mm256_and_si256(low, high), _mm256_set1_epi16(0x00ff));
    const __m256i pastAscii = _mm256_and_si256(block, _mm256_set1_epi16(short(0xff80)));
    return _mm256_cmpeq_epi16(_mm256_or_si256(hit, pastAscii), _mm256_setzero_si256());
}

__attribute__((target("avx2"))) qsizetype findAvx2(QStringView text, qsizetype from,
                                                   qsizetype limit, const FirstUnits& firsts)
{
    const char16_t* const units = text.utf16();
    const __m256i less = _mm256_set1_epi16(short(u'<'));
    const __m256i slash = _mm256_set1_epi16(short(u'/'));
    const __m256i byLow = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(firsts.byNibble().data())));
    const __m256i slashStarts = _mm256_set1_epi16(firsts.startsAscii(u'/') ? short(-1) : 0);
    const qsizetype size = text.size();
    qsizetype at = from;
    // The units one and two past the block are read too.
    for (; at + 16 <= limit && at + 18 <= size; at += 16) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + at));
        const __m256i opens = _mm256_cmpeq_epi16(block, less);
        if (_mm256_testz_si256(opens, opens) != 0) {
            continue;
        }
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + at + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + at + 2));
        // "<" and a unit that may start a name, or "</" and one: the unit after the "/" is
        // looked up in place of the "/" (which is a first unit itself only for odd names).
        const __m256i slashes = _mm256_cmpeq_epi16(next, slash);
        const __m256i first = _mm256_blendv_epi8(next, after, slashes);
        const __m256i maybe =
            _mm256_or_si256(_mm256_andnot_si256(cannotStart(first, byLow), opens),
                            _mm256_and_si256(_mm256_and_si256(opens, slashes), slashStarts));
        const auto mask = unsigned(_mm256_movemask_epi8(maybe));
        if (mask != 0) {
            const qsizetype found = wantedInMask(mask, at, text, firsts);
            if (found >= 0) {
                return found;
            }
        }
    }
    // The last blocks: each "<" looked at.
    for (; at + 16 <= limit; at += 16) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + at));
        const auto mask = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(block, less)));
        if (mask != 0) {
            const qsizetype found = wantedInMask(mask, at, text, firsts);
            if (found >= 0) {
                return found;
            }
        }
    }
    return findOneByOne(text, at, limit, firsts);
}

// The same look-up over bytes: all ones where a byte cannot start a name. A byte past ASCII
// may (the unit it stands for is checked in the text).
__attribute__((target("avx2"), always_inline)) inline __m256i byteCannotStart(__m256i block,
                                                                              __m256i byLow)
{
    const __m256i byHigh =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16,
                         32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_shuffle_epi8(byLow, _mm256_and_si256(block, nibble));
    const __m256i high =
        _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(block, 4), nibble));
    const __m256i pastAscii = _mm256_cmpgt_epi8(_mm256_setzero_si256(), block);
    return _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_and_si256(low, high), pastAscii),
                             _mm256_setzero_si256());
}

// From `from` on, while the block and the two bytes after it lie in `same` and before limit.
// Returns the "<" found, or -1 with `from` where the bytes stopped.
__attribute__((target("avx2"))) qsizetype findInBytesAvx2(QStringView text, OneUnitPerByte same,
                                                          qsizetype& from, qsizetype limit,
                                                          const FirstUnits& firsts)
{
    const char* const bytes = same.bytes.data() - same.at; // indexed as the text is
    const qsizetype end = same.at + same.bytes.size();
    const __m256i less = _mm256_set1_epi8('<');
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i byLow = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(firsts.byNibble().data())));
    const __m256i slashStarts = _mm256_set1_epi8(firsts.startsAscii(u'/') ? char(-1) : 0);
    qsizetype at = from;
    for (; at + 32 <= limit && at + 34 <= end; at += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        const __m256i opens = _mm256_cmpeq_epi8(block, less);
        if (_mm256_testz_si256(opens, opens) != 0) {
            continue;
        }
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 2));
        const __m256i slashes = _mm256_cmpeq_epi8(next, slash);
        const __m256i first = _mm256_blendv_epi8(next, after, slashes);
        const __m256i maybe =
            _mm256_or_si256(_mm256_andnot_si256(byteCannotStart(first, byLow), opens),
                            _mm256_and_si256(_mm256_and_si256(opens, slashes), slashStarts));
        for (auto mask = unsigned(_mm256_movemask_epi8(maybe)); mask != 0; mask &= mask - 1) {
            const qsizetype found = at + __builtin_ctz(mask);
            if (opensWanted(text, found, firsts)) {
                return found;
            }
        }
    }
    from = at;
    return -1;
}

// Without a byte shuffle the units are compared with each ASCII unit that may start a name,
// when they are few.
qsizetype findSse2(QStringView text, qsizetype from, qsizetype limit, const FirstUnits& firsts)
{
    const char16_t* const units = text.utf16();
    const __m128i less = _mm_set1_epi16(short(u'<'));
    const __m128i slash = _mm_set1_epi16(short(u'/'));
    const __m128i pastAscii = _mm_set1_epi16(short(0xff80));
    const __m128i slashStarts = _mm_set1_epi16(firsts.startsAscii(u'/') ? short(-1) : 0);
    const bool fewFirsts = size_t(firsts.asciiCount()) <= firsts.asciiList().size();
    const int count = fewFirsts ? firsts.asciiCount() : 0;
    __m128i wanted[8];
    for (int i = 0; i < count; ++i) {
        wanted[i] = _mm_set1_epi16(short(firsts.asciiList()[size_t(i)]));
    }
    // All ones where a unit may start a name.
    const auto mayStart = [&](__m128i block) {
        __m128i may =
            _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(block, pastAscii), _mm_setzero_si128()),
                          _mm_set1_epi16(-1));
        for (int i = 0; i < count; ++i) {
            may = _mm_or_si128(may, _mm_cmpeq_epi16(block, wanted[i]));
        }
        return may;
    };
    const qsizetype size = text.size();
    qsizetype at = from;
    for (; fewFirsts && at + 8 <= limit && at + 10 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const __m128i opens = _mm_cmpeq_epi16(block, less);
        if (_mm_movemask_epi8(opens) == 0) {
            continue;
        }
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + 2));
        const __m128i slashes = _mm_cmpeq_epi16(next, slash);
        const __m128i first =
            _mm_or_si128(_mm_and_si128(slashes, after), _mm_andnot_si128(slashes, next));
        const __m128i maybe =
            _mm_or_si128(_mm_and_si128(mayStart(first), opens),
                         _mm_and_si128(_mm_and_si128(opens, slashes), slashStarts));
        const auto mask = unsigned(_mm_movemask_epi8(maybe));
        if (mask != 0) {
            const qsizetype found = wantedInMask(mask, at, text, firsts);
            if (found >= 0) {
                return found;
            }
        }
    }
    // The last blocks, or every block when many units may start a name: each "<" looked at.
    for (; at + 8 <= limit; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, less)));
        if (mask != 0) {
            const qsizetype found = wantedInMask(mask, at, text, firsts);
            if (found >= 0) {
                return found;
            }
        }
    }
    return findOneByOne(text, at, limit, firsts);
}

#endif

// The fastest way this processor has, found once.
TagFinder bestFinder()
{
#ifdef WS_TAG_SCAN_X86
    static const TagFinder best =
        availableTagFinders().contains(TagFinder::Avx2) ? TagFinder::Avx2 : TagFinder::Sse2;
    return best;
#else
    return TagFinder::OneByOne;
#endif
}

} // namespace

qsizetype findWantedTag(QStringView text, qsizetype from, qsizetype limit, const FirstUnits& firsts)
{
    return findWantedTagWith(bestFinder(), text, from, limit, firsts);
}

qsizetype findWantedTagIn(QStringView text, OneUnitPerByte same, qsizetype from, qsizetype limit,
                          const FirstUnits& firsts)
{
    from = qMax<qsizetype>(from, 0);
    limit = qMin(limit, text.size());
#ifdef WS_TAG_SCAN_X86
    if (bestFinder() == TagFinder::Avx2 && !same.bytes.isEmpty() &&
        same.at + same.bytes.size() <= text.size() && same.at + 2 <= text.size()) {
        if (from < same.at) {
            const qsizetype found = findWantedTag(text, from, qMin(limit, same.at), firsts);
            if (found >= 0 || limit <= same.at) {
                return found;
            }
            from = same.at;
        }
        const qsizetype found = findInBytesAvx2(text, same, from, limit, firsts);
        if (found >= 0) {
            return found;
        }
    }
#else
    Q_UNUSED(same);
#endif
    return findWantedTag(text, from, limit, firsts);
}

QList<TagFinder> availableTagFinders()
{
    QList<TagFinder> finders{TagFinder::OneByOne};
#ifdef WS_TAG_SCAN_X86
    finders.append(TagFinder::Sse2); // every x86-64 processor has it
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        finders.append(TagFinder::Avx2);
    }
#endif
    return finders;
}

qsizetype findWantedTagWith(TagFinder finder, QStringView text, qsizetype from, qsizetype limit,
                            const FirstUnits& firsts)
{
    from = qMax<qsizetype>(from, 0);
    limit = qMin(limit, text.size());
    switch (finder) {
#ifdef WS_TAG_SCAN_X86
    case TagFinder::Avx2:
        return findAvx2(text, from, limit, firsts);
    case TagFinder::Sse2:
        return findSse2(text, from, limit, firsts);
#endif
    default:
        return findOneByOne(text, from, limit, firsts);
    }
}

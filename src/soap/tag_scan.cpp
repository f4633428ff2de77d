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
        m_ascii[upperUnit] = true;
        if (upperUnit >= u'A' && upperUnit <= u'Z') {
            m_ascii[upperUnit + 0x20] = true;
        }
    }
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

__attribute__((target("avx2"))) qsizetype findAvx2(QStringView text, qsizetype from,
                                                   qsizetype limit, const FirstUnits& firsts)
{
    const char16_t* const units = text.utf16();
    const __m256i less = _mm256_set1_epi16(short(u'<'));
    qsizetype at = from;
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

qsizetype findSse2(QStringView text, qsizetype from, qsizetype limit, const FirstUnits& firsts)
{
    const char16_t* const units = text.utf16();
    const __m128i less = _mm_set1_epi16(short(u'<'));
    qsizetype at = from;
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

} // namespace

qsizetype findWantedTag(QStringView text, qsizetype from, qsizetype limit, const FirstUnits& firsts)
{
#ifdef WS_TAG_SCAN_X86
    static const TagFinder best =
        availableTagFinders().contains(TagFinder::Avx2) ? TagFinder::Avx2 : TagFinder::Sse2;
#else
    constexpr TagFinder best = TagFinder::OneByOne;
#endif
    return findWantedTagWith(best, text, from, limit, firsts);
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

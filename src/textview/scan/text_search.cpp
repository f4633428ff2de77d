/*
 * Finds a needle in one forward pass that never steps back in the text. The constructor prepares
 * the folded needle, the units that may stand at its two ends, and its border table. A run then
 * alternates between skipping to a place where both ends fit and comparing unit by unit, falling
 * back through the borders on a mismatch. The index and count methods go through that run and
 * differ in what they do at each match and in whose progress and work they use; matchesAt compares
 * in place instead. The fold table is shared by all searches and built at first use.
 */
#include "text_search.h"

#include <QChar>

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WS_SEARCH_AVX2 1
#endif

namespace {

#if defined(WS_SEARCH_AVX2)
// The first place in [i, limit) where the first and last units fit, sixteen at a time; where it
// got to (fewer than sixteen places before limit) when there is none.
__attribute__((target("avx2"))) qsizetype firstCandidateAvx2(const char16_t* base, qsizetype i,
                                                             qsizetype limit, qsizetype lastOffset,
                                                             const std::array<char16_t, 4>& first,
                                                             const std::array<char16_t, 4>& last,
                                                             bool& found)
{
    const __m256i f0 = _mm256_set1_epi16(short(first[0]));
    const __m256i f1 = _mm256_set1_epi16(short(first[1]));
    const __m256i f2 = _mm256_set1_epi16(short(first[2]));
    const __m256i f3 = _mm256_set1_epi16(short(first[3]));
    const __m256i l0 = _mm256_set1_epi16(short(last[0]));
    const __m256i l1 = _mm256_set1_epi16(short(last[1]));
    const __m256i l2 = _mm256_set1_epi16(short(last[2]));
    const __m256i l3 = _mm256_set1_epi16(short(last[3]));
    // The second load reads up to base + i + 15 + lastOffset. That stays inside the text because
    // the caller keeps limit at or below the text's size minus lastOffset.
    for (; limit - i >= 16; i += 16) {
        const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
        const __m256i lasts =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + lastOffset));
        const __m256i anyFirst = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi16(firsts, f0), _mm256_cmpeq_epi16(firsts, f1)),
            _mm256_or_si256(_mm256_cmpeq_epi16(firsts, f2), _mm256_cmpeq_epi16(firsts, f3)));
        const __m256i anyLast = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi16(lasts, l0), _mm256_cmpeq_epi16(lasts, l1)),
            _mm256_or_si256(_mm256_cmpeq_epi16(lasts, l2), _mm256_cmpeq_epi16(lasts, l3)));
        // The byte mask has two bits for each unit, of which the lower is kept; a hit on unit 3
        // leaves bit 6, and 6 / 2 gives 3 back.
        const auto mask =
            unsigned(_mm256_movemask_epi8(_mm256_and_si256(anyFirst, anyLast))) & 0x55555555U;
        if (mask != 0) {
            found = true;
            return i + __builtin_ctz(mask) / 2;
        }
    }
    return i;
}
#endif

// Folding by table: a search folds every unit it compares.
const std::vector<char16_t>& foldTable()
{
    // One entry for each possible char16_t, so a lookup needs no range check.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> folds(0x10000);
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            const auto c = char16_t(unit);
            // Each half of a surrogate pair stands for itself, so pairs are compared without case.
            folds[unit] = QChar::isSurrogate(c) ? c : char16_t(QChar::toCaseFolded(c));
        }
        return folds;
    }();
    return table;
}

} // namespace

char16_t TextSearch::fold(char16_t unit)
{
    return foldTable()[unit];
}

TextSearch::TextSearch(QStringView needle, Qt::CaseSensitivity sensitivity)
    : m_needle(needle.toString()), m_sensitivity(sensitivity)
{
    // An empty needle leaves m_borders null; run returns on length 0 before it reads the table.
    if (m_needle.isEmpty()) {
        return;
    }
    // This must come before unitsLike and the borders, which both expect folded units. Afterwards
    // only the text's side needs folding in a comparison.
    if (sensitivity == Qt::CaseInsensitive) {
        for (QChar& c : m_needle) {
            c = QChar(fold(c.unicode()));
        }
    }
    m_first = unitsLike(m_needle.front().unicode());
    m_last = unitsLike(m_needle.back().unicode());
    const QStringView units(m_needle);
    // borders[q] belongs to the first q units; for "abab" the table is 0, 0, 0, 1, 2, as "ab" both
    // begins and ends it.
    std::vector<std::uint32_t> borders(size_t(units.size()) + 1, 0);
    std::uint32_t k = 0;
    for (qsizetype q = 1; q < units.size(); ++q) {
        // When the border of length k cannot grow by this unit, the next shorter one is tried,
        // down to none.
        while (k > 0 && units[q] != units[k]) {
            k = borders[k];
        }
        if (units[q] == units[k]) {
            ++k;
        }
        borders[size_t(q) + 1] = k;
    }
    m_borders = std::make_shared<const std::vector<std::uint32_t>>(std::move(borders));
}

TextSearch::Units TextSearch::unitsLike(char16_t unit) const
{
    Units units;
    units.folded = unit;
    if (m_sensitivity == Qt::CaseSensitive) {
        units.any.fill(unit);
        units.count = 1;
        return units;
    }
    const std::vector<char16_t>& folds = foldTable();
    // For "k" this finds "K", "k" and the Kelvin sign, so count is 3. Counting goes on past the
    // four that fit, because a count above 4 tells nextCandidate that the list is not whole.
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (folds[u] == unit) {
            if (units.count < 4) {
                units.any[size_t(units.count)] = char16_t(u);
            }
            ++units.count;
        }
    }
    // Spare places repeat a real unit, since a left-over zero would make U+0000 in the text look
    // like a fit.
    for (int k = std::min(units.count, 4); k < 4; ++k) {
        units.any[size_t(k)] = units.any[0];
    }
    return units;
}

// Both first and end are offsets from the start of the needle and of the place at, and the range
// must lie within both.
bool TextSearch::sameFrom(const char16_t* at, qsizetype first, qsizetype end) const
{
    const char16_t* needle = reinterpret_cast<const char16_t*>(m_needle.constData());
    if (m_sensitivity == Qt::CaseSensitive) {
        return std::memcmp(at + first, needle + first, size_t(end - first) * 2) == 0;
    }
    const char16_t* folds = foldTable().data();
    for (qsizetype k = first; k < end; ++k) {
        if (folds[at[k]] != needle[k]) {
            return false;
        }
    }
    return true;
}

bool TextSearch::matchesAt(QStringView text, qsizetype position) const
{
    return !isEmpty() && position >= 0 && position + length() <= text.size() &&
           sameFrom(reinterpret_cast<const char16_t*>(text.utf16()) + position, 0, length());
}

// The first place in [i, limit) where the needle's first and last units fit, or limit.
qsizetype TextSearch::nextCandidate(const char16_t* base, qsizetype i, qsizetype limit) const
{
    const qsizetype lastOffset = length() - 1;
    // With more than four units folding alike, the vector tests would pass over real matches, so
    // the plain loop does all the work.
    const bool filtered = m_first.count <= 4 && m_last.count <= 4;
#if defined(WS_SEARCH_AVX2)
    // Asked while running, because the function is built for AVX2 even where the rest of the
    // program is not. Without a hit, i moves to the fewer than sixteen places left over.
    if (filtered && __builtin_cpu_supports("avx2")) {
        bool found = false;
        i = firstCandidateAvx2(base, i, limit, lastOffset, m_first.any, m_last.any, found);
        if (found) {
            return i;
        }
    }
#endif
#if defined(__SSE2__)
    if (filtered) {
        const auto set = [](const Units& units, size_t k) {
            return _mm_set1_epi16(short(units.any[k]));
        };
        const __m128i f0 = set(m_first, 0), f1 = set(m_first, 1), f2 = set(m_first, 2),
                      f3 = set(m_first, 3);
        const __m128i l0 = set(m_last, 0), l1 = set(m_last, 1), l2 = set(m_last, 2),
                      l3 = set(m_last, 3);
        const auto anyOf = [](__m128i units, __m128i a, __m128i b, __m128i c, __m128i d) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b)),
                                _mm_or_si128(_mm_cmpeq_epi16(units, c), _mm_cmpeq_epi16(units, d)));
        };
        for (; limit - i >= 8; i += 8) {
            const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
            const __m128i lasts =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + lastOffset));
            const __m128i both =
                _mm_and_si128(anyOf(firsts, f0, f1, f2, f3), anyOf(lasts, l0, l1, l2, l3));
            const auto mask = unsigned(_mm_movemask_epi8(both)) & 0x5555U;
            if (mask != 0) {
                return i + __builtin_ctz(mask) / 2;
            }
        }
    }
#endif
    // Takes the last few places the vectors could not fill, or the whole range when they were not
    // used. A hit promises only the two ends; run compares what lies between.
    const char16_t* folds = foldTable().data();
    const bool folding = m_sensitivity == Qt::CaseInsensitive;
    const char16_t* needle = reinterpret_cast<const char16_t*>(m_needle.constData());
    for (; i < limit; ++i) {
        const char16_t first = folding ? folds[base[i]] : base[i];
        const char16_t last = folding ? folds[base[i + lastOffset]] : base[i + lastOffset];
        if (first == needle[0] && last == needle[lastOffset]) {
            return i;
        }
    }
    return limit;
}

// Calls onMatch(position) for each match from where progress stands that starts before `to`,
// until it returns false or the work runs out; progress then stands where it stopped.
template <typename OnMatch>
TextSearch::Outcome TextSearch::run(QStringView text, Progress& progress, qsizetype to,
                                    qsizetype& work, OnMatch&& onMatch) const
{
    const qsizetype n = length();
    // The last start where the needle still fits: 10 units and a needle of 3 give 8, so starts 0
    // to 7. A text shorter than the needle gives 0 or less and ends at once.
    to = std::min(to, text.size() - n + 1);
    if (n == 0 || progress.decided() >= to) {
        return Outcome::Done;
    }
    const char16_t* base = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* needle = reinterpret_cast<const char16_t*>(m_needle.constData());
    const char16_t* folds = m_sensitivity == Qt::CaseInsensitive ? foldTable().data() : nullptr;
    const std::uint32_t* borders = m_borders->data();
    qsizetype i = std::max<qsizetype>(progress.position, 0);
    qsizetype j = progress.matched;
    Outcome outcome = Outcome::Done;
    // i - j is the earliest start still open and never decreases. As it is below to and j is below
    // n, base[i] is always inside the text.
    while (i - j < to) {
        if (j == 0) {
            // Nothing matched: on to the next place that may start a match.
            const qsizetype limit = work >= to - i ? to : i + work;
            const qsizetype next = nextCandidate(base, i, limit);
            work -= next - i;
            i = next;
            if (i >= to) {
                break;
            }
        }
        // Tested after the skip, which may have used up the work, and before reading a unit, so
        // that the next slice goes on from exactly this i and j.
        if (work <= 0) {
            outcome = Outcome::OutOfWork;
            break;
        }
        --work;
        const char16_t unit = folds != nullptr ? folds[base[i]] : base[i];
        if (unit == needle[j]) {
            ++i;
            if (++j == n) {
                // Going on from the border finds overlapping matches: "aa" in "aaaa" keeps j at 1
                // after each match and reports 0, 1 and 2. It is set before onMatch so that a
                // search stopped here resumes past this match and does not report it twice.
                j = borders[n];
                if (!onMatch(i - n)) {
                    outcome = Outcome::Stopped;
                    break;
                }
            }
        } else if (j > 0) {
            // i stays, so the same unit is tried against a shorter beginning. For "aab" in "aaab",
            // the third "a" fails with j at 2, fits with j at 1, and the match at 1 is found.
            j = borders[j];
        } else {
            ++i;
        }
    }
    progress = {i, j};
    return outcome;
}

qsizetype TextSearch::indexIn(QStringView text, Progress& progress, qsizetype to,
                              qsizetype& work) const
{
    qsizetype found = -1;
    const Outcome outcome = run(text, progress, to, work, [&found](qsizetype at) {
        found = at;
        return false;
    });
    // Running out of work means no match was met yet, so the caller can call again with the same
    // progress and fresh work.
    return outcome == Outcome::OutOfWork ? -2 : found;
}

qsizetype TextSearch::indexIn(QStringView text, qsizetype from, qsizetype to) const
{
    Progress progress{std::max<qsizetype>(from, 0), 0};
    qsizetype work = unlimited;
    return indexIn(text, progress, to, work);
}

qsizetype TextSearch::lastIndexIn(QStringView text, qsizetype before) const
{
    // Windows that grow backwards from `before`, each searched forwards for its last match; none
    // shorter than the needle, so that each costs a bounded multiple of its own length.
    const qsizetype longest = std::max(qsizetype(1) << 20, 2 * length());
    qsizetype window = std::max<qsizetype>(4096, 2 * length());
    for (qsizetype end = std::min(before, text.size()); end > 0;
         window = std::min(window * 2, longest)) {
        // The windows need not overlap, because end bounds only where a match starts, and one may
        // run on past it. With before at 10,000 and a short needle, [5904, 10000) is searched
        // first, then [0, 5904).
        const qsizetype start = std::max<qsizetype>(0, end - window);
        qsizetype last = -1;
        Progress progress{start, 0};
        qsizetype work = unlimited;
        // Matches come in rising order, so the one kept at the end is the last.
        run(text, progress, end, work, [&last](qsizetype at) {
            last = at;
            return true;
        });
        if (last >= 0) {
            return last;
        }
        end = start;
    }
    return -1;
}

bool TextSearch::countIn(QStringView text, Progress& progress, qsizetype to, qsizetype& work,
                         qsizetype& count) const
{
    // Adds to the caller's count without clearing it, so slices sum up; a slice that runs out of
    // work still keeps what it counted.
    return run(text, progress, to, work, [&count](qsizetype) {
               ++count;
               return true;
           }) == Outcome::Done;
}

qsizetype TextSearch::countIn(QStringView text, qsizetype from, qsizetype to) const
{
    Progress progress{std::max<qsizetype>(from, 0), 0};
    qsizetype work = unlimited;
    qsizetype count = 0;
    countIn(text, progress, to, work, count);
    return count;
}

/*
 * Counts matches slice by slice, noting the running total at each multiple of markSpacing it
 * reaches; the number of matches before a position is then the nearest total at or before it plus
 * a short recount.
 */
#include "match_count.h"

#include <algorithm>

void MatchCount::restart(qsizetype size)
{
    m_marks.assign(1, {0, 0});
    m_size = size;
    m_counted = 0;
    m_count = 0;
}

bool MatchCount::advance(QStringView text, const TextSearch& search, qsizetype budget)
{
    const qsizetype end = std::min(m_size, m_counted + budget);
    while (m_counted < end) {
        // Slices end at marks, so every mark is where a slice stopped.
        const qsizetype nextMark = (m_counted / markSpacing + 1) * markSpacing;
        const qsizetype to = std::min(end, nextMark);
        m_count += search.countIn(text, m_counted, to);
        m_counted = to;
        if (to == nextMark) {
            m_marks.push_back({to, m_count});
        }
    }
    return isComplete();
}

qsizetype MatchCount::countBefore(QStringView text, const TextSearch& search,
                                  qsizetype position) const
{
    if (position > m_counted) {
        return -1;
    }
    const auto after =
        std::upper_bound(m_marks.begin(), m_marks.end(), position,
                         [](qsizetype p, const Mark& mark) { return p < mark.position; });
    // The mark at 0 is there from the start, so a position of 0 or more has one before it; a
    // position on a mark recounts nothing.
    const Mark& mark = *(after - 1);
    return mark.before + search.countIn(text, mark.position, position);
}

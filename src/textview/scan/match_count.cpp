/*
 * Runs one resumable search from mark to mark, storing the running total at each. Progress and
 * marks hold for one text and one needle, so restart must come before either changes. A question
 * later searches again only from the nearest mark at or before it.
 */
#include "match_count.h"

#include <algorithm>

void MatchCount::restart(qsizetype size)
{
    m_marks.assign(1, {0, 0});
    m_size = size;
    m_counted = 0;
    m_count = 0;
    m_progress = {};
}

bool MatchCount::advance(QStringView text, const TextSearch& search, qsizetype work)
{
    while (m_counted < m_size && work > 0) {
        // Marks stand where the count of the matches before them is known.
        const qsizetype nextMark = (m_counted / markSpacing + 1) * markSpacing;
        const qsizetype to = std::min(m_size, nextMark);
        if (!search.countIn(text, m_progress, to, work, m_count)) {
            m_counted = std::max(m_counted, m_progress.decided());
            break;
        }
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
    // The mark at 0 makes after - 1 valid from position 0 up; once counted that far, position
    // 2,500,000 starts from the mark at 2,097,152.
    const Mark& mark = *(after - 1);
    return mark.before + search.countIn(text, mark.position, position);
}

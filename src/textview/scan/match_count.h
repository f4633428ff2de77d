#pragma once

#include "text_search.h"

#include <vector>

// Counts a needle's matches over a text a slice at a time, so that the event loop can run
// between slices. It keeps no match positions: a mark every markSpacing units (where it is and
// how many matches start before it) tells a match's number with at most that much text searched
// again, so its memory stays within 16 bytes per markSpacing units whatever the number of matches.
class MatchCount {
public:
    static constexpr qsizetype markSpacing = qsizetype(1) << 20;

    // Starts again over a text of `size` units.
    void restart(qsizetype size);
    // Counts on with about `work` more done (see TextSearch), so that a slice takes about as
    // long whatever the needle; true once the whole text is counted.
    bool advance(QStringView text, const TextSearch& search, qsizetype work);

    bool isComplete() const { return m_counted >= m_size; }
    qsizetype counted() const { return m_counted; } // matches starting before this are counted
    qsizetype count() const { return m_count; }     // so far, all of them when complete

    // How many matches start before position, if the count reached that far; -1 otherwise.
    qsizetype countBefore(QStringView text, const TextSearch& search, qsizetype position) const;

    size_t memoryBytes() const { return m_marks.capacity() * sizeof(Mark); }

private:
    struct Mark {
        qsizetype position;
        qsizetype before;
    };
    std::vector<Mark> m_marks{{0, 0}};
    qsizetype m_size = 0;
    qsizetype m_counted = 0;
    qsizetype m_count = 0;
    TextSearch::Progress m_progress;
};

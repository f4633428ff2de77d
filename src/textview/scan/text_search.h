#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// A needle made ready for searching UTF-16 text in place, with or without regard to case. Without
// it, two code units match when their simple case foldings are equal (so "ß" matches only "ß",
// and a surrogate pair only itself). A match is any place the needle starts, overlapping ones
// included, so that "aa" is found three times in "aaaa" and a match's number depends only on
// where it starts.
//
// The search reads each unit of the text a bounded number of times whatever the needle (a
// Knuth-Morris-Pratt automaton over the folded units), so a needle that matches much of itself
// at many places costs no more than one that does not. Where nothing of the needle is matched it
// skips to the next place where the needle's first and last units both fit, tested sixteen or
// eight at a time.
class TextSearch {
public:
    TextSearch() = default;
    TextSearch(QStringView needle, Qt::CaseSensitivity sensitivity);

    bool isEmpty() const { return m_needle.isEmpty(); }
    qsizetype length() const { return m_needle.size(); }
    Qt::CaseSensitivity sensitivity() const { return m_sensitivity; }

    // Where a search through a text stands, so that it can go on from there a slice at a time:
    // the next unit to read, and how many units of the needle match just before it.
    struct Progress {
        qsizetype position = 0;
        qsizetype matched = 0;
        // Every match starting before this has been found.
        qsizetype decided() const { return position - matched; }
    };
    // Work is counted in units: each one compared, or passed over where nothing matches.
    static constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

    // The first match starting in [from, to), or -1. It may end past `to`.
    qsizetype indexIn(QStringView text, qsizetype from, qsizetype to) const;
    qsizetype indexIn(QStringView text, qsizetype from = 0) const
    {
        return indexIn(text, from, text.size());
    }
    // The first match from where progress stands that starts before `to`, with at most `work`
    // done (less what was done): -1 when there is none, -2 when the work ran out first.
    qsizetype indexIn(QStringView text, Progress& progress, qsizetype to, qsizetype& work) const;
    // The last match starting before `before`, or -1.
    qsizetype lastIndexIn(QStringView text, qsizetype before) const;
    // How many matches start in [from, to).
    qsizetype countIn(QStringView text, qsizetype from, qsizetype to) const;
    // Adds to count the matches from where progress stands that start before `to`, with at most
    // `work` done (less what was done); true once all of them are counted.
    bool countIn(QStringView text, Progress& progress, qsizetype to, qsizetype& work,
                 qsizetype& count) const;

    // Whether a match starts at position.
    bool matchesAt(QStringView text, qsizetype position) const;

    // The simple case folding of one code unit.
    static char16_t fold(char16_t unit);

private:
    struct Units {
        std::array<char16_t, 4> any{}; // the units that fold as this one, repeated to fill
        int count = 0;                 // above 4: compared by folding, one at a time
        char16_t folded = 0;
    };
    enum class Outcome { Done, Stopped, OutOfWork };

    Units unitsLike(char16_t unit) const;
    bool sameFrom(const char16_t* at, qsizetype first, qsizetype end) const;
    qsizetype nextCandidate(const char16_t* base, qsizetype i, qsizetype limit) const;
    template <typename OnMatch>
    Outcome run(QStringView text, Progress& progress, qsizetype to, qsizetype& work,
                OnMatch&& onMatch) const;

    QString m_needle; // folded when case does not matter
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    Units m_first;
    Units m_last;
    // For each length of the needle's beginning, the longest proper prefix that is also its
    // suffix: where a partial match goes on after a mismatch. Shared by copies.
    std::shared_ptr<const std::vector<std::uint32_t>> m_borders;
};

#pragma once

#include <QString>
#include <QStringView>

#include <array>

// A needle made ready for searching UTF-16 text in place, with or without regard to case. Without
// it, two code units match when their simple case foldings are equal (so "ß" matches only "ß",
// and a surrogate pair only itself). A match is any place the needle starts, overlapping ones
// included, so that "aa" is found three times in "aaaa" and a match's number depends only on
// where it starts.
//
// Candidates are the places where the needle's first and last units both fit, tested eight at a
// time; only those are compared whole.
class TextSearch {
public:
    TextSearch() = default;
    TextSearch(QStringView needle, Qt::CaseSensitivity sensitivity);

    bool isEmpty() const { return m_needle.isEmpty(); }
    qsizetype length() const { return m_needle.size(); }
    Qt::CaseSensitivity sensitivity() const { return m_sensitivity; }

    // The first match starting in [from, to), or -1. It may end past `to`.
    qsizetype indexIn(QStringView text, qsizetype from, qsizetype to) const;
    qsizetype indexIn(QStringView text, qsizetype from = 0) const
    {
        return indexIn(text, from, text.size());
    }
    // The last match starting before `before`, or -1.
    qsizetype lastIndexIn(QStringView text, qsizetype before) const;
    // How many matches start in [from, to).
    qsizetype countIn(QStringView text, qsizetype from, qsizetype to) const;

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
    Units unitsLike(char16_t unit) const;
    bool sameFrom(const char16_t* at, qsizetype first, qsizetype end) const;
    template <typename OnMatch>
    qsizetype scan(QStringView text, qsizetype from, qsizetype to, OnMatch&& onMatch) const;

    QString m_needle; // folded when case does not matter
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    Units m_first;
    Units m_last;
};

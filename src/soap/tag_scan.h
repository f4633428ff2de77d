#pragma once

#include <QList>
#include <QStringView>

#include <array>
#include <vector>

// The code units a wanted tag name may start with, upper-cased (see upperUnitAt).
class FirstUnits {
public:
    FirstUnits();
    void add(char16_t upperUnit);
    // Whether the name starting at index i of text starts with one of the units, upper-cased.
    bool startsAt(QStringView text, qsizetype i) const
    {
        const char16_t unit = text[i].unicode();
        return unit < 0x80 ? m_ascii[unit] : startsAtOther(text, i);
    }

private:
    bool startsAtOther(QStringView text, qsizetype i) const;

    std::array<bool, 128> m_ascii{}; // by the unit as it stands in the text, not upper-cased
    std::vector<bool> m_all;         // by the upper-cased unit
};

// The first "<" at index from or after it and before limit that may open a wanted tag: one
// followed by a first unit, or by "/" and a first unit. The units after a "<" are read up to
// two past it, so limit + 2 must not pass the end of the text unless limit is its size.
// Returns -1 when there is none. The "<" are found 16 or 8 code units at a time (AVX2 when
// the processor has it, else SSE2), one at a time elsewhere.
qsizetype findWantedTag(QStringView text, qsizetype from, qsizetype limit,
                        const FirstUnits& firsts);

// The ways of finding them, each giving the same answers; the tests try every one the
// processor has.
enum class TagFinder { OneByOne, Sse2, Avx2 };
QList<TagFinder> availableTagFinders();
qsizetype findWantedTagWith(TagFinder finder, QStringView text, qsizetype from, qsizetype limit,
                            const FirstUnits& firsts);

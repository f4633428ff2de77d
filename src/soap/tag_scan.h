#pragma once

#include <QByteArrayView>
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

    // The ASCII units, as they stand in the text, that may start a name, for the finders that
    // pass over a "<" without looking at it one by one (any other unit may start one).
    // asciiList() holds the first few, all of them when asciiCount() <= asciiList().size().
    const std::array<char16_t, 8>& asciiList() const { return m_list; }
    int asciiCount() const { return m_count; }
    bool startsAscii(char16_t unit) const { return m_ascii[unit]; }
    // Bit h of byNibble()[u % 16] is set when the ASCII unit h * 16 + u % 16 may start a name.
    const std::array<unsigned char, 16>& byNibble() const { return m_nibbles; }

private:
    bool startsAtOther(QStringView text, qsizetype i) const;
    void addAscii(char16_t unit);

    std::array<bool, 128> m_ascii{}; // by the unit as it stands in the text, not upper-cased
    std::vector<bool> m_all;         // by the upper-cased unit
    std::array<char16_t, 8> m_list{};
    int m_count = 0;
    std::array<unsigned char, 16> m_nibbles{};
};

// The first "<" at index from or after it and before limit that may open a wanted tag: one
// followed by a first unit, or by "/" and a first unit. The units after a "<" are read up to
// two past it, so limit + 2 must not pass the end of the text unless limit is its size.
// Returns -1 when there is none. The "<" are found 16 or 8 code units at a time (AVX2 when
// the processor has it, else SSE2), one at a time elsewhere.
qsizetype findWantedTag(QStringView text, qsizetype from, qsizetype limit,
                        const FirstUnits& firsts);

// A stretch of a text that came from bytes one unit a byte: unit at + i is bytes[i] where that
// byte is ASCII, and any unit past ASCII stands on a byte past it (a UTF-8 body's ASCII and
// its bytes that start no character, or Latin-1). Empty: none.
struct OneUnitPerByte {
    qsizetype at = 0;
    QByteArrayView bytes;
};

// As findWantedTag, and where [from, limit) lies in `same` the "<" are found in its bytes,
// 32 at a time, half the reading of the units; each found is checked in the text.
qsizetype findWantedTagIn(QStringView text, OneUnitPerByte same, qsizetype from, qsizetype limit,
                          const FirstUnits& firsts);

// The ways of finding them, each giving the same answers; the tests try every one the
// processor has.
enum class TagFinder { OneByOne, Sse2, Avx2 };
QList<TagFinder> availableTagFinders();
qsizetype findWantedTagWith(TagFinder finder, QStringView text, qsizetype from, qsizetype limit,
                            const FirstUnits& firsts);

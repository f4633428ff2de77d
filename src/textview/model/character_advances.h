#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>
#include <memory>
#include <unordered_map>

// How far the characters of one font advance, measured once each, when first needed: a box
// that is never filled costs nothing at start-up. Advances are in 1/256 pixel (fixedUnit):
// whole numbers keep the wrapping loop short.
class CharacterAdvances {
public:
    static constexpr qreal fixedUnit = 256;
    // Marks in the ASCII table: blanks other than the space, and characters not yet measured.
    static constexpr qint32 blankMark = -1;
    static constexpr qint32 unknownMark = -2;

    static qint32 toFixed(qreal advance);
    static bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == 0x3000; }

    CharacterAdvances();
    void setFont(const QFont& font);

    // ASCII advances for the wrapping loop to read directly; marks where not known.
    const qint32* ascii() const { return m_ascii.data(); }
    // A BMP code unit's advance, measured when first asked (and kept in the ASCII table).
    qint32 unit(char16_t unit);
    // A surrogate pair's advance, the pair given as it stands in the text.
    qreal pair(QStringView pair);

private:
    QFontMetricsF m_metrics;
    std::array<qint32, 128> m_ascii{};
    // Per BMP code unit, negative while not measured, in pages of 256 made when first needed:
    // a text of a few scripts costs a few kilobytes, not a table for all 65,536.
    using Page = std::array<qint32, 256>;
    std::array<std::unique_ptr<Page>, 256> m_units;
    std::unordered_map<char32_t, qreal> m_pairs;
};

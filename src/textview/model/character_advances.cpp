#include "character_advances.h"

#include <QString>

#include <cmath>

qint32 CharacterAdvances::toFixed(qreal advance)
{
    return qint32(std::lround(advance * fixedUnit));
}

CharacterAdvances::CharacterAdvances() : m_metrics(QFont())
{
    setFont(QFont());
}

void CharacterAdvances::setFont(const QFont& font)
{
    m_metrics = QFontMetricsF(font);
    m_units.clear(); // made when first needed, like the rest
    m_pairs.clear();
    for (char16_t unit = 0; unit < 128; ++unit) {
        m_ascii[unit] = isBlank(unit) && unit != u' ' ? blankMark : unknownMark;
    }
}

qint32 CharacterAdvances::unit(char16_t unit)
{
    if (m_units.empty()) {
        m_units.assign(0x10000, -1);
    }
    qint32& known = m_units[unit];
    if (known < 0) {
        // Alone and in a run of its own kind a character may measure differently (shaping
        // and kerning); the larger keeps every wrapped line inside the width as drawn.
        constexpr int run = 8;
        known = toFixed(std::max(m_metrics.horizontalAdvance(QChar(unit)),
                                 m_metrics.horizontalAdvance(QString(run, QChar(unit))) / run));
    }
    if (unit < 128 && m_ascii[unit] == unknownMark) {
        m_ascii[unit] = known;
    }
    return known;
}

qreal CharacterAdvances::pair(QStringView pair)
{
    const char32_t code = QChar::surrogateToUcs4(pair[0], pair[1]);
    const auto [known, added] = m_pairs.try_emplace(code, 0);
    if (added) {
        known->second = m_metrics.horizontalAdvance(pair.toString());
    }
    return known->second;
}

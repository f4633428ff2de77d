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
    m_units = {}; // made when first needed, like the rest
    m_pairs.clear();
    for (char16_t unit = 0; unit < 128; ++unit) {
        m_ascii[unit] = isBlank(unit) && unit != u' ' ? blankMark : unknownMark;
    }
}

qint32 CharacterAdvances::unit(char16_t unit)
{
    std::unique_ptr<Page>& page = m_units[unit >> 8];
    if (!page) {
        page = std::make_unique<Page>();
        page->fill(-1);
    }
    qint32& known = (*page)[unit & 0xFF];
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

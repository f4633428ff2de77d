#include "upper_case.h"

#include <QChar>

char16_t upperUnitAt(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
        return (unit >= u'a' && unit <= u'z') ? char16_t(unit - 0x20) : unit;
    }
    if (!QChar::isSurrogate(unit)) {
        return char16_t(QChar::toUpper(char32_t(unit)));
    }
    char32_t codePoint = 0;
    bool high = false;
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
        high = true;
    } else if (QChar::isLowSurrogate(unit) && i > 0 && text[i - 1].isHighSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text[i - 1].unicode(), unit);
    } else {
        return unit; // a lone surrogate stays as it is
    }
    const char32_t upper = QChar::toUpper(codePoint);
    if (!QChar::requiresSurrogates(upper)) {
        return unit; // a mapping that would change the length is not taken
    }
    return high ? QChar::highSurrogate(upper) : QChar::lowSurrogate(upper);
}

bool holdsUpperCasedAt(QStringView text, QStringView upperNeedle, qsizetype at)
{
    if (at < 0 || at + upperNeedle.size() > text.size()) {
        return false;
    }
    for (qsizetype k = 0; k < upperNeedle.size(); ++k) {
        if (upperUnitAt(text, at + k) != upperNeedle[k].unicode()) {
            return false;
        }
    }
    return true;
}

QString upperCase(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = upperUnitAt(text, i);
    }
    return result;
}

qsizetype indexOfUpperCased(QStringView text, QStringView upperNeedle, qsizetype from)
{
    if (from < 0) {
        from = 0;
    }
    if (upperNeedle.isEmpty()) {
        return from <= text.size() ? from : -1;
    }
    const qsizetype last = text.size() - upperNeedle.size();
    const char16_t first = upperNeedle[0].unicode();
    // Only letters change when upper-cased, so an ASCII character that is no letter stands in
    // the copy exactly where it stands in the text: let the fast plain search find candidates.
    const bool plainFirst = first < 0x80 && !(first >= u'A' && first <= u'Z');
    for (qsizetype at = from; at <= last; ++at) {
        if (plainFirst) {
            at = text.indexOf(QChar(first), at);
            if (at < 0 || at > last) {
                return -1;
            }
        }
        if (holdsUpperCasedAt(text, upperNeedle, at)) {
            return at;
        }
    }
    return -1;
}

/*
 * Decodes a received line, then copies it unit by unit into a bounded string, filtering as it
 * goes.
 */
#include "shown_text.h"

#include <QStringDecoder>

namespace {

bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString shownText(QByteArrayView received)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(received);
    // One malformed sequence sends the whole line to Latin-1, which has a character for every
    // byte.
    if (utf8.hasError()) {
        decoded = QString::fromLatin1(received);
    }
    QString shown;
    shown.reserve(std::min(decoded.size(), shownTextLength + 1));
    qsizetype characters = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar unit = decoded.at(i);
        if (isBidiControl(unit.unicode())) {
            continue;
        }
        // Tested only when another character is due: exactly 200 get no "…", even with dropped
        // controls after them.
        if (characters == shownTextLength) {
            shown += u'…';
            break;
        }
        ++characters;
        if (isControl(unit.unicode())) {
            shown += QChar::ReplacementCharacter;
        } else if (unit.isHighSurrogate() && i + 1 < decoded.size() &&
                   decoded.at(i + 1).isLowSurrogate()) {
            // A surrogate pair counts as one character and is copied whole, so the cut cannot
            // split it.
            shown += unit;
            shown += decoded.at(++i);
        } else {
            shown += unit;
        }
    }
    return shown;
}

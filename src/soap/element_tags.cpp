/*
 * Builds the upper-cased forms of a tag to search for, and compares a text with an upper-cased
 * needle one code unit at a time, without an upper-cased copy of the text.
 */
#include "element_tags.h"

#include "upper_case.h"

using namespace Qt::StringLiterals;

ElementTags ElementTags::of(QStringView tag)
{
    ElementTags tags;
    tags.name = upperCase(tag);
    tags.open = u'<' + tags.name + u'>';
    tags.close = u"</"_s + tags.name + u'>';
    return tags;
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

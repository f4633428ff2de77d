/*
 * Both tags are built from one upper-cased name, so they agree in case.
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

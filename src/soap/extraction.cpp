#include "extraction.h"

#include "element_tags.h"
#include "field_search.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Extraction {

namespace {

// What the fallback cut starts after.
constexpr QStringView resultMark = u"Result>";

} // namespace

QString elementText(QStringView tag, const QString& xml)
{
    const ElementSpan span = searchElement(ElementTags::of(tag), xml);
    if (!span.found()) {
        return u"N/A"_s;
    }
    return xml.mid(span.start, span.end - span.start);
}

QString resultOf(const QString& fields, const QString& response)
{
    QString joined;
    if (!fields.isEmpty()) {
        // What elementText gives field by field, found in one pass over the response.
        joined = joinedElementTexts(fields.split(u','), response);
    }
    if (!joined.isEmpty()) {
        return joined;
    }
    return fallbackCut(response);
}

QString fallbackCut(const QString& response)
{
    const qsizetype result = response.indexOf(resultMark);
    if (result < 0) {
        return {};
    }
    const qsizetype start = result + resultMark.size();
    const qsizetype end = response.indexOf(u"</", start);
    if (end < 0) {
        return {};
    }
    return response.mid(start, end - start);
}

} // namespace Extraction

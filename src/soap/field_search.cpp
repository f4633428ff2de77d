#include "field_search.h"

#include "upper_case.h"

#include <QString>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Field {
    QString open;         // "<" + upper-cased tag + ">"
    QString close;        // "</" + upper-cased tag + ">"
    qsizetype start = -1; // where the element's text begins, once its start tag is found
    qsizetype end = -1;   // where its end tag begins
};

// Fields wait in buckets by the second character of the tag they look for next, so a "<" in
// the text is compared only with the tags that could start there.
constexpr size_t otherBucket = 128;

size_t bucketOf(char16_t unit)
{
    return unit < otherBucket ? unit : otherBucket;
}

bool matchesAt(QStringView text, const QString& needle, qsizetype at)
{
    if (at + needle.size() > text.size()) {
        return false;
    }
    for (qsizetype k = 1; k < needle.size(); ++k) {
        if (upperUnitAt(text, at + k) != needle[k].unicode()) {
            return false;
        }
    }
    return true;
}

} // namespace

QStringList findElementTexts(const QStringList& tags, QStringView xml)
{
    std::vector<Field> fields(size_t(tags.size()));
    std::array<std::vector<size_t>, otherBucket + 1> waiting;
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString upper = upperCase(tags[qsizetype(i)]);
        fields[i].open = u'<' + upper + u'>';
        fields[i].close = u"</"_s + upper + u'>';
        waiting[bucketOf(fields[i].open[1].unicode())].push_back(i);
    }

    size_t unresolved = fields.size();
    std::vector<size_t> moved;
    for (qsizetype at = xml.indexOf(u'<'); at >= 0 && at + 1 < xml.size() && unresolved > 0;
         at = xml.indexOf(u'<', at + 1)) {
        const char16_t next = upperUnitAt(xml, at + 1);
        std::vector<size_t>& bucket = waiting[bucketOf(next)];
        moved.clear();
        for (size_t k = 0; k < bucket.size();) {
            Field& field = fields[bucket[k]];
            const bool seekingEnd = field.start >= 0;
            const QString& needle = seekingEnd ? field.close : field.open;
            if (needle[1].unicode() == next && (!seekingEnd || at >= field.start) &&
                matchesAt(xml, needle, at)) {
                if (seekingEnd) {
                    field.end = at;
                    --unresolved;
                } else {
                    field.start = at + needle.size();
                    moved.push_back(bucket[k]);
                }
                bucket[k] = bucket.back();
                bucket.pop_back();
                continue;
            }
            ++k;
        }
        // Fields whose start tag was just found look for their end tag from the next "<" on.
        for (size_t i : moved) {
            waiting[bucketOf(fields[i].close[1].unicode())].push_back(i);
        }
    }

    QStringList texts;
    texts.reserve(tags.size());
    for (const Field& field : fields) {
        texts.append(field.end >= 0 ? xml.sliced(field.start, field.end - field.start).toString()
                                    : u"N/A"_s);
    }
    return texts;
}

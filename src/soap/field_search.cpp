#include "field_search.h"

#include "element_tags.h"
#include "upper_case.h"

#include <QHash>
#include <QString>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString notFound = u"N/A"_s;

// One distinct upper-cased tag and where its element's text lies, once found.
struct Name {
    ElementTags tags;
    qsizetype start = -1; // just after the start tag
    qsizetype end = -1;   // where the end tag begins
};

bool isPlain(const QString& upperName)
{
    return !upperName.contains(u'<') && !upperName.contains(u'>');
}

// FNV-1a over code units, mixed one unit at a time while a name is read.
constexpr size_t hashStart = 0xcbf29ce484222325ULL;
size_t mix(size_t hash, char16_t unit)
{
    return (hash ^ unit) * 0x100000001b3ULL;
}

size_t hashOf(QStringView text)
{
    size_t hash = hashStart;
    for (const QChar c : text) {
        hash = mix(hash, c.unicode());
    }
    return hash;
}

// The plain names by hash, open addressing; compared unit by unit on a hit.
class NameTable {
public:
    NameTable(const std::vector<Name>& names, const std::vector<size_t>& plain) : m_names(names)
    {
        size_t size = 16;
        while (size < plain.size() * 2) {
            size *= 2;
        }
        m_mask = size - 1;
        m_slots.assign(size, -1);
        m_hashes.assign(size, 0);
        for (const size_t id : plain) {
            const size_t hash = hashOf(names[id].tags.name);
            size_t slot = hash & m_mask;
            while (m_slots[slot] >= 0) {
                slot = (slot + 1) & m_mask;
            }
            m_slots[slot] = qsizetype(id);
            m_hashes[slot] = hash;
        }
    }

    // The name whose upper-cased text upperCase(xml) holds at [at, at + length), or -1.
    qsizetype find(size_t hash, QStringView xml, qsizetype at, qsizetype length,
                   qint64& reads) const
    {
        for (size_t slot = hash & m_mask; m_slots[slot] >= 0; slot = (slot + 1) & m_mask) {
            const QString& name = m_names[size_t(m_slots[slot])].tags.name;
            if (m_hashes[slot] == hash && name.size() == length) {
                reads += length;
                if (holdsUpperCasedAt(xml, name, at)) {
                    return m_slots[slot];
                }
            }
        }
        return -1;
    }

private:
    const std::vector<Name>& m_names;
    std::vector<qsizetype> m_slots;
    std::vector<size_t> m_hashes;
    size_t m_mask = 0;
};

// Reads the name after each "<" (up to the next ">", or a "<" that ends the candidate) and
// settles the names it is the start or end tag of.
void scan(std::vector<Name>& names, const std::vector<size_t>& plain, QStringView xml,
          qint64& reads)
{
    if (plain.empty()) {
        return;
    }
    const NameTable table(names, plain);
    qsizetype longest = 0;
    for (const size_t id : plain) {
        longest = qMax(longest, names[id].tags.name.size());
    }
    // The first code unit of every name (">" for the empty name, whose tags are "<>" and "</>"):
    // a candidate that starts with none of them is passed over without being read.
    std::vector<bool> firsts(0x10000, false);
    for (const size_t id : plain) {
        const QString& name = names[id].tags.name;
        firsts[name.isEmpty() ? u'>' : name[0].unicode()] = true;
    }
    size_t unresolved = plain.size();
    const qsizetype size = xml.size();
    qsizetype at = xml.indexOf(u'<');
    reads += at < 0 ? size : at + 1;
    while (at >= 0 && unresolved > 0) {
        const bool wanted =
            at + 1 < size &&
            (firsts[upperUnitAt(xml, at + 1)] ||
             (xml[at + 1] == u'/' && at + 2 < size && firsts[upperUnitAt(xml, at + 2)]));
        if (!wanted) {
            const qsizetype next = xml.indexOf(u'<', at + 1);
            reads += next < 0 ? size - at : next - at;
            at = next;
            continue;
        }
        // The whole candidate and the candidate past a leading "/" are hashed side by side.
        size_t whole = hashStart;
        size_t rest = hashStart;
        qsizetype k = at + 1;
        const qsizetype limit = qMin(size, at + 2 + longest);
        for (; k < limit; ++k) {
            const char16_t unit = xml[k].unicode();
            if (unit == u'>' || unit == u'<') {
                break;
            }
            const char16_t upper = upperUnitAt(xml, k);
            whole = mix(whole, upper);
            if (k > at + 1) {
                rest = mix(rest, upper);
            }
        }
        reads += k - at;
        if (k < size && xml[k] == u'>') {
            const qsizetype length = k - at - 1;
            if (length >= 1 && xml[at + 1] == u'/') {
                const qsizetype id = table.find(rest, xml, at + 2, length - 1, reads);
                if (id >= 0) {
                    Name& name = names[size_t(id)];
                    if (name.start >= 0 && name.end < 0 && at >= name.start) {
                        name.end = at;
                        --unresolved;
                    }
                }
            }
            const qsizetype id = table.find(whole, xml, at + 1, length, reads);
            if (id >= 0 && names[size_t(id)].start < 0) {
                names[size_t(id)].start = k + 1;
            }
            ++k;
        }
        // The next candidate starts at the next "<", which may be the one that ended this one.
        const qsizetype next = k < size ? xml.indexOf(u'<', k) : -1;
        reads += next < 0 ? size - k : next - k + 1;
        at = next;
    }
}

// A tag holding "<" or ">" cannot be read off the scan: it is searched on its own.
void searchAlone(Name& name, QStringView xml, qint64& reads)
{
    const ElementSpan span = searchElement(name.tags, xml);
    name.start = span.start;
    name.end = span.end;
    reads += 2 * xml.size();
}

} // namespace

ElementSpan searchElement(const ElementTags& tags, QStringView xml)
{
    const qsizetype a = indexOfUpperCased(xml, tags.open);
    if (a < 0) {
        return {};
    }
    // The end tag is looked for after the start tag, so an earlier stray end tag of the same
    // name does not hide the element.
    const qsizetype start = a + tags.open.size();
    const qsizetype b = indexOfUpperCased(xml, tags.close, start);
    if (b < 0) {
        return {};
    }
    return {start, b};
}

QList<QStringView> findElementViews(const QStringList& tags, QStringView xml, qint64* unitsRead)
{
    std::vector<Name> names;
    std::vector<size_t> nameOfTag(size_t(tags.size()));
    std::vector<size_t> plain;
    QHash<QString, size_t> seen;
    qint64 reads = 0;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        ElementTags element = ElementTags::of(tags[i]);
        reads += tags[i].size();
        const auto it = seen.constFind(element.name);
        if (it != seen.cend()) {
            nameOfTag[size_t(i)] = *it;
            continue;
        }
        const size_t id = names.size();
        seen.insert(element.name, id);
        if (isPlain(element.name)) {
            plain.push_back(id);
        }
        names.push_back(Name{std::move(element)});
        nameOfTag[size_t(i)] = id;
    }

    scan(names, plain, xml, reads);
    for (Name& name : names) {
        if (!isPlain(name.tags.name)) {
            searchAlone(name, xml, reads);
        }
    }

    QList<QStringView> views;
    views.reserve(tags.size());
    for (const size_t id : nameOfTag) {
        const Name& name = names[id];
        views.append(name.end >= 0 ? xml.sliced(name.start, name.end - name.start)
                                   : QStringView(notFound));
    }
    if (unitsRead != nullptr) {
        *unitsRead += reads;
    }
    return views;
}

QStringList findElementTexts(const QStringList& tags, QStringView xml)
{
    QStringList texts;
    const QList<QStringView> views = findElementViews(tags, xml);
    texts.reserve(views.size());
    for (const QStringView view : views) {
        texts.append(view.toString());
    }
    return texts;
}

QString joinedElementTexts(const QStringList& tags, QStringView xml)
{
    const QList<QStringView> views = findElementViews(tags, xml);
    qsizetype size = views.isEmpty() ? 0 : views.size() - 1;
    for (const QStringView view : views) {
        size += view.size();
    }
    QString joined;
    joined.reserve(size);
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (i > 0) {
            joined += u',';
        }
        joined += views[i];
    }
    return joined;
}

#include "field_search.h"

#include "element_tags.h"
#include "tag_scan.h"
#include "upper_case.h"

#include <QHash>
#include <QString>

#include <memory>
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

} // namespace

// The names, and how far the scan has come through the text.
struct ElementScan::State {
    std::vector<Name> names;
    std::vector<size_t> nameOfTag; // for each tag asked for, its distinct name
    std::vector<size_t> plain;     // the names the scan can read off ("<" and ">" free)
    std::unique_ptr<NameTable> table;
    FirstUnits firsts;
    qsizetype longest = 0;
    size_t unresolved = 0;
    qsizetype searchFrom = 0; // where the next candidate "<" is looked for
    qint64 reads = 0;

    void run(QStringView xml, bool complete, OneUnitPerByte same = {});
};

// Reads the name after each "<" (up to the next ">", or a "<" that ends the candidate) and
// settles the names it is the start or end tag of. Until the text is complete, a candidate is
// read only once every unit it may need has come (the name, the "/" and ">" around it, and the
// unit after a high surrogate), so each is settled exactly as in the whole text.
void ElementScan::State::run(QStringView xml, bool complete, OneUnitPerByte same)
{
    const qsizetype size = xml.size();
    const qsizetype limit = complete ? size : size - (longest + 4);
    while (unresolved > 0 && searchFrom < limit) {
        const qsizetype at = findWantedTagIn(xml, same, searchFrom, limit, firsts);
        if (at < 0) {
            reads += limit - searchFrom;
            searchFrom = limit;
            return;
        }
        reads += at - searchFrom + 1;
        // The whole candidate and the candidate past a leading "/" are hashed side by side.
        size_t whole = hashStart;
        size_t rest = hashStart;
        qsizetype k = at + 1;
        const qsizetype end = qMin(size, at + 2 + longest);
        for (; k < end; ++k) {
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
                const qsizetype id = table->find(rest, xml, at + 2, length - 1, reads);
                if (id >= 0) {
                    Name& name = names[size_t(id)];
                    if (name.start >= 0 && name.end < 0 && at >= name.start) {
                        name.end = at;
                        --unresolved;
                    }
                }
            }
            const qsizetype id = table->find(whole, xml, at + 1, length, reads);
            if (id >= 0 && names[size_t(id)].start < 0) {
                names[size_t(id)].start = k + 1;
            }
            ++k;
        }
        // The next candidate starts at the next "<", which may be the one that ended this one.
        searchFrom = k;
    }
}

namespace {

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

ElementScan::ElementScan(const QStringList& tags) : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.nameOfTag.resize(size_t(tags.size()));
    QHash<QString, size_t> seen;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        ElementTags element = ElementTags::of(tags[i]);
        state.reads += tags[i].size();
        const auto it = seen.constFind(element.name);
        if (it != seen.cend()) {
            state.nameOfTag[size_t(i)] = *it;
            continue;
        }
        const size_t id = state.names.size();
        seen.insert(element.name, id);
        if (isPlain(element.name)) {
            state.plain.push_back(id);
        }
        state.names.push_back(Name{std::move(element)});
        state.nameOfTag[size_t(i)] = id;
    }
    state.table = std::make_unique<NameTable>(state.names, state.plain);
    for (const size_t id : state.plain) {
        const QString& name = state.names[id].tags.name;
        state.longest = qMax(state.longest, name.size());
        // The first code unit of every name (">" for the empty name, whose tags are "<>" and
        // "</>"): a candidate that starts with none of them is passed over without being read.
        state.firsts.add(name.isEmpty() ? u'>' : name[0].unicode());
    }
    state.unresolved = state.plain.size();
}

ElementScan::~ElementScan() = default;

void ElementScan::advance(QStringView textSoFar, OneUnitPerByte same)
{
    m_state->run(textSoFar, false, same);
}

QList<QStringView> ElementScan::views(QStringView xml)
{
    State& state = *m_state;
    state.run(xml, true);
    for (Name& name : state.names) {
        if (!isPlain(name.tags.name)) {
            searchAlone(name, xml, state.reads);
        }
    }
    QList<QStringView> views;
    views.reserve(qsizetype(state.nameOfTag.size()));
    for (const size_t id : state.nameOfTag) {
        const Name& name = state.names[id];
        views.append(name.end >= 0 ? xml.sliced(name.start, name.end - name.start)
                                   : QStringView(notFound));
    }
    return views;
}

QString ElementScan::joined(QStringView xml)
{
    const QList<QStringView> texts = views(xml);
    qsizetype size = texts.isEmpty() ? 0 : texts.size() - 1;
    for (const QStringView view : texts) {
        size += view.size();
    }
    QString joined;
    joined.reserve(size);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            joined += u',';
        }
        joined += texts[i];
    }
    return joined;
}

qint64 ElementScan::unitsRead() const
{
    return m_state->reads;
}

QList<QStringView> findElementViews(const QStringList& tags, QStringView xml, qint64* unitsRead)
{
    ElementScan scan(tags);
    QList<QStringView> views = scan.views(xml);
    if (unitsRead != nullptr) {
        *unitsRead += scan.unitsRead();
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
    return ElementScan(tags).joined(xml);
}

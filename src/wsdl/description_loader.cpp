/*
 * Reads a service description from its root address and whatever documents that one leads to, and
 * turns it into a list of SOAP operations. A queue drives the reading: next() shows the URL at the
 * front, add() parses its bytes and queues the references found there, and this goes on until the
 * queue is empty. All documents fill one Description, in which names are integer ids of interned
 * strings, with 0 for no name and a negative namespace for an undeclared prefix. finish() then
 * enters messages, port types and bindings into the symbol table, settles unprefixed references
 * and lists the operations, in that order, because each step looks up what the earlier ones
 * entered. It gives the Description away, so a loader serves for one reading.
 */
#include "description_loader.h"

#include "namespaces.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <set>
#include <tuple>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

bool isHttp(const QUrl& url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

// As HTTP's quoted string: a quote or backslash inside would end the action early, or run on
// past its closing quote.
QString quoted(QString text)
{
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would itself be doubled. The text a"b becomes "a\"b" with its outer quotes.
    text.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + text + u'"';
}

// A few names for the status, and how many more.
QString listed(QStringList names)
{
    constexpr qsizetype shown = 3;
    if (names.size() <= shown) {
        return names.join(u", "_s);
    }
    // Counted before the list is cut. Five names A to E give "A, B, C and 2 more".
    const qsizetype more = names.size() - shown;
    names.resize(shown);
    return names.join(u", "_s) + u" and %1 more"_s.arg(more);
}

} // namespace

// A negative namespace is what the parser's namespaceOf() returns for a prefix without a
// declaration. A name in no namespace is shown bare, any other as {namespace}local.
QString Description::nameText(QualifiedName name) const
{
    const QString local = strings.text(name.local);
    if (name.ns < 0) {
        return local + u" (its prefix is not declared)"_s;
    }
    return name.ns == 0 ? local : u"{%1}%2"_s.arg(strings.text(name.ns), local);
}

// Takes only three beginnings as URLs and the rest as a path on this machine. A Windows path such
// as C:/a.wsdl is therefore not read as a URL whose scheme is "c", and a relative path is made
// absolute against the current directory.
QUrl DescriptionLoader::addressUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
        trimmed.startsWith(u"https://"_s, Qt::CaseInsensitive) ||
        trimmed.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
        // Strict mode turns a malformed address into an invalid QUrl instead of repairing it, and
        // the constructor refuses an invalid root.
        return QUrl(trimmed, QUrl::StrictMode);
    }
    // Gives the empty URL, for which the constructor has a message of its own.
    if (trimmed.isEmpty()) {
        return {};
    }
    return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
}

// The fragment is dropped because it names a place within a document, not another document;
// follow() drops it too, so both compare alike. Throws for a root that is neither http, https nor
// a local file.
DescriptionLoader::DescriptionLoader(const QUrl& root)
    : m_description(std::make_unique<Description>()), m_root(root.adjusted(QUrl::RemoveFragment)),
      m_rootIsHttp(isHttp(root))
{
    if (!m_root.isValid() || (!m_rootIsHttp && !m_root.isLocalFile())) {
        throw Failure{
            WsdlError::CannotRead,
            m_root.isEmpty()
                ? u"No WSDL address is given"_s
                : u"%1 cannot be read: only http, https and file addresses are read"_s.arg(
                      root.toString())};
    }
    // The names the samples may need beside the documents' own.
    for (const char* name :
         {"item", "encodingStyle", "http://schemas.xmlsoap.org/soap/envelope/",
          "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/2001/XMLSchema",
          "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/2003/05/soap-envelope"}) {
        m_description->strings.id(name);
    }
    // The root counts as named from the start: a document that imports it back does not queue it
    // again, and it takes one place of the document limit.
    m_pending.push_back({m_root});
    m_named.insert(m_root.toString());
}

DescriptionLoader::~DescriptionLoader() = default;

// Only looks at the front of the queue. Repeated calls give the same URL until add() takes it off.
std::optional<QUrl> DescriptionLoader::next() const
{
    if (m_pending.empty()) {
        return std::nullopt;
    }
    return m_pending.front().url;
}

// Must follow a next() that named a document, whose bytes these are. The document leaves the queue
// before it is parsed, so after a throw it cannot be handed in again. New references go to the
// back, which makes the reading breadth first.
void DescriptionLoader::add(QByteArrayView bytes)
{
    Q_ASSERT(!m_pending.empty());
    // A copy, since pop_front() destroys the element while its URL is still needed below.
    const Pending document = m_pending.front();
    m_pending.pop_front();
    m_bytes += bytes.size();
    // The limit holds for the sum over all documents, not for one. It is checked before the parse,
    // and a total of exactly maxBytes still passes.
    if (m_bytes > WsdlError::maxBytes) {
        throw Failure{WsdlError::TooLarge, u"The description's documents pass 256 MiB"_s};
    }
    Description& d = *m_description;
    // Appended before the parse, because the parser takes the document's URL for its messages from
    // this list, by the index passed below: 0 for the root, 1 for the next document read.
    d.documentUrls.append(document.url.toString());
    // The root flag is true for the first document alone, which must be a WSDL; later ones may be
    // schemas too. The chameleon id is the target namespace of the including schema, for an
    // included one that states none.
    const std::vector<DocumentReference> references = parseDocument(
        d, bytes, int(d.documentUrls.size()) - 1, m_read == 0, document.chameleon, m_watch);
    ++m_read;
    for (const DocumentReference& reference : references) {
        follow(document.url, reference);
    }
}

void DescriptionLoader::follow(const QUrl& base, const DocumentReference& reference)
{
    const QUrl named(reference.location.trimmed());
    // The result also serves as the key of visited documents, so different spellings must come out
    // alike: x/./t.xsd and x/t.xsd#part are one document.
    const QUrl url =
        base.resolved(named).adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    // Judged on the resolved URL, since a relative reference has no scheme until then. With an
    // http root a file address is refused; with a local root both kinds are followed.
    const bool allowed = isHttp(url) || (!m_rootIsHttp && url.isLocalFile());
    if (!named.isValid() || !url.isValid() || !allowed) {
        throw Failure{
            WsdlError::CannotRead,
            u"%1 cannot be read: %2"_s.arg(
                reference.location,
                m_rootIsHttp ? u"a description read over http names only http and https documents"_s
                             : u"only http, https and file addresses are read"_s)};
    }
    const QString key = url.toString();
    // Tested before the limit, so naming a known document once more does not fail when the limit
    // is reached. It also ends cycles of documents that import each other.
    if (m_named.contains(key)) {
        return;
    }
    // The new key is not in the set yet, hence >=: the set holds at most maxDocuments names, the
    // root included.
    if (m_named.size() >= WsdlError::maxDocuments) {
        throw Failure{
            WsdlError::TooManyDocuments,
            u"The description names more than %1 documents"_s.arg(WsdlError::maxDocuments)};
    }
    m_named.insert(key);
    m_pending.push_back({url, reference.includingNamespace});
}

// Call it once, after next() has returned nothing; the Description is moved out at the end.
std::unique_ptr<Description> DescriptionLoader::finish()
{
    Q_ASSERT(m_pending.empty());
    Description& d = *m_description;
    // The parser enters schema symbols itself, while these three kinds are entered here. The
    // values are positions in the vectors, so the vectors must not be reordered or shortened from
    // here on.
    for (std::size_t i = 0; i < d.messages.size(); ++i) {
        d.symbols.emplace(SymbolKey{Symbol::Message, d.messages[i].name}, int(i));
    }
    for (std::size_t i = 0; i < d.portTypes.size(); ++i) {
        d.symbols.emplace(SymbolKey{Symbol::PortType, d.portTypes[i].name}, int(i));
    }
    for (std::size_t i = 0; i < d.bindings.size(); ++i) {
        d.symbols.emplace(SymbolKey{Symbol::Binding, d.bindings[i].name}, int(i));
    }
    // Needs the symbols above to tell which references already resolve, and must come before
    // listOperations(), which looks up the names that it rewrites.
    resolveByName();
    if (!d.trimmedNames.empty()) {
        QStringList names;
        for (const int name : d.trimmedNames) {
            names.append(d.strings.text(name));
        }
        d.notes.append(u"names taken without their blanks: "_s + listed(names));
    }
    listOperations();
    return std::move(m_description);
}

// An unprefixed reference that the namespace rules leave unresolved names the one definition of
// its local name, when there is exactly one.
void DescriptionLoader::resolveByName()
{
    Description& d = *m_description;
    if (d.unprefixed.empty()) {
        return;
    }
    // The keys here have namespace 0, so definitions that differ only by namespace fall together.
    // Messages {urn:a}Req and {urn:b}Req count 2 and an unprefixed Req stays as it is; with
    // {urn:a}Req alone the count is 1 and Req becomes {urn:a}Req.
    std::unordered_map<SymbolKey, int, SymbolKeyHash> byLocal; // definitions of a local name
    std::unordered_map<SymbolKey, QualifiedName, SymbolKeyHash> only;
    const auto define = [&](Symbol symbol, QualifiedName name) {
        const SymbolKey key{symbol, {0, name.local}};
        ++byLocal[key];
        // Overwritten by each further definition, but read only where the count is 1, and then it
        // holds that one name.
        only[key] = name;
    };
    for (const Message& message : d.messages) {
        define(Symbol::Message, message.name);
    }
    for (const PortType& portType : d.portTypes) {
        define(Symbol::PortType, portType.name);
    }
    for (const Binding& binding : d.bindings) {
        define(Symbol::Binding, binding.name);
    }
    QStringList resolved;
    // Changes the name in the model itself. Left alone are absent names, names written with a
    // prefix, and names that already lead to a definition.
    const auto resolve = [&](Symbol symbol, QualifiedName& name) {
        if (name.isNull() || !d.unprefixed.contains({symbol, name}) ||
            d.lookup(symbol, name) >= 0) {
            return;
        }
        const SymbolKey key{symbol, {0, name.local}};
        const auto count = byLocal.find(key);
        if (count == byLocal.end() || count->second != 1) {
            return; // undefined or ambiguous: reported where it is needed
        }
        name = only[key];
        const QString text = d.strings.text(name.local);
        // Many references may share a name; the note gives it once.
        if (!resolved.contains(text)) {
            resolved.append(text);
        }
    };
    // These loops visit each place that the parser fills through reference(). Another kind of
    // reference recorded there needs a visit here too, or it stays unresolved.
    for (Service& service : d.services) {
        for (Port& port : service.ports) {
            resolve(Symbol::Binding, port.binding);
        }
    }
    for (Binding& binding : d.bindings) {
        resolve(Symbol::PortType, binding.type);
        for (BindingOperation& operation : binding.operations) {
            for (HeaderPart& header : operation.input.headers) {
                resolve(Symbol::Message, header.message);
            }
            for (HeaderPart& header : operation.output.headers) {
                resolve(Symbol::Message, header.message);
            }
        }
    }
    for (PortType& portType : d.portTypes) {
        for (AbstractOperation& operation : portType.operations) {
            resolve(Symbol::Message, operation.input);
            resolve(Symbol::Message, operation.output);
        }
    }
    if (!resolved.isEmpty()) {
        d.notes.append(u"resolved by name: "_s + listed(resolved));
    }
}

namespace {

// What a binding's or a port's policies ask for, its references looked up by id.
PolicyAsks asksOf(const Description& d, const PolicyUse& use)
{
    // Starts with the assertions written directly in the binding or port, then adds those of its
    // inline policies, found by position, and of its referenced ones, found by id.
    PolicyAsks asks = use.own;
    for (const int index : use.inlinePolicies) {
        asks.add(d.policies[std::size_t(index)].asks);
    }
    for (const int id : use.references) {
        for (const Policy& policy : d.policies) {
            // An id of 0 counts as none, so it matches no policy. Where several policies share an
            // id, all of them are added.
            if (policy.id == id && id != 0) {
                asks.add(policy.asks);
            }
        }
    }
    return asks;
}

// The action of an input without wsaw:Action, by WS-Addressing's metadata rules: the target
// namespace, the port type's name and the input's name (the operation's, with "Request" when
// it has an output), joined by "/", or by ":" for a URN.
QString defaultAction(const Description& d, const PortType& portType,
                      const AbstractOperation& operation)
{
    QString ns = d.strings.text(portType.name.ns);
    const QChar delimiter = ns.startsWith(u"urn:"_s, Qt::CaseInsensitive) ? u':' : u'/';
    if (!ns.endsWith(delimiter)) {
        ns += delimiter;
    }
    // A given input name is used as it stands. The suffix goes only to an operation's own name,
    // and a one-way operation stays plain Get.
    const QString input = operation.inputName != 0
                              ? d.strings.text(operation.inputName)
                              : d.strings.text(operation.name) +
                                    (operation.output.isNull() ? QString() : u"Request"_s);
    return ns + d.strings.text(portType.name.local) + delimiter + input;
}

} // namespace

namespace {

// The operations of each port type by name and input name, for the binding operations to find
// theirs in one look-up each. An operation's key without an input name is (name, anyInput).
class AbstractOperations {
public:
    // Keeps a reference, so the description must outlive this object and its port types must not
    // change meanwhile. A port type is indexed when it is first asked for.
    explicit AbstractOperations(const Description& d) : m_d(d) {}

    // The first operation of the port type that a binding operation names, or -1: the name
    // matches, and the input names too where both have one.
    int find(int portType, const BindingOperation& operation)
    {
        const auto& index = indexOf(portType);
        const auto at = [&](int inputName) {
            const auto found = index.find(key(operation.name, inputName));
            return found == index.end() ? -1 : found->second;
        };
        // Without an input name the binding operation accepts the first overload of its name.
        if (operation.inputName == 0) {
            return at(anyInput);
        }
        // Two entries can match: an operation without an input name, and one with the same input
        // name. The earlier wins, as in a scan from the front. With Get/A, Get without a name, and
        // Get/B at 0, 1 and 2, a search for Get/B finds 1.
        const int unnamed = at(0);
        const int named = at(operation.inputName);
        return unnamed < 0 || (named >= 0 && named < unnamed) ? named : unnamed;
    }

private:
    // Differs from the ids of names and from 0, the mark of an absent input name.
    static constexpr int anyInput = -1;
    using Index = std::unordered_map<std::uint64_t, int>;

    static std::uint64_t key(int name, int inputName)
    {
        // The casts to 32 bits keep the sign of anyInput out of the upper half: name 5 with
        // anyInput gives 0x00000005FFFFFFFF.
        return (std::uint64_t(std::uint32_t(name)) << 32) | std::uint32_t(inputName);
    }

    const Index& indexOf(int portType)
    {
        auto [place, made] = m_indices.try_emplace(portType);
        if (made) {
            const auto& operations = m_d.portTypes[std::size_t(portType)].operations;
            place->second.reserve(operations.size() * 2);
            for (std::size_t k = 0; k < operations.size(); ++k) {
                // try_emplace keeps an existing entry, so the lowest position wins among
                // operations with the same key, as find() relies on.
                place->second.try_emplace(key(operations[k].name, anyInput), int(k));
                place->second.try_emplace(key(operations[k].name, operations[k].inputName), int(k));
            }
        }
        return place->second;
    }

    const Description& m_d;
    std::unordered_map<int, Index> m_indices;
};

// Why an operation's sample cannot be written, or nothing.
QString unusableReason(const Description& d, const ListedOperation& one)
{
    // Goes from the outside in: the operation's position means something only when the port type
    // exists, and its messages only when the operation does.
    const Binding& binding = d.bindings[std::size_t(one.binding)];
    if (one.portType < 0) {
        return u"the port type %1 is not defined"_s.arg(d.nameText(binding.type));
    }
    if (one.abstractOperation < 0) {
        return u"the operation %1 of the port type %2 is not defined"_s.arg(
            d.strings.text(binding.operations[std::size_t(one.operation)].name),
            d.nameText(binding.type));
    }
    const AbstractOperation& abstract =
        d.portTypes[std::size_t(one.portType)].operations[std::size_t(one.abstractOperation)];
    for (const QualifiedName message : {abstract.input, abstract.output}) {
        // A null name stands for an input or output that the operation does not have, which is no
        // obstacle.
        if (!message.isNull() && d.lookup(Symbol::Message, message) < 0) {
            return u"the message %1 is not defined"_s.arg(d.nameText(message));
        }
    }
    return {};
}

} // namespace

// Works in passes: collect the SOAP ports over HTTP, note what SOAP 1.1 offers, build the entries,
// then label them. The labels come last because they depend on how many ports were counted in the
// end.
void DescriptionLoader::listOperations()
{
    Description& d = *m_description;
    struct PortBinding {
        // The pointers lead into d.services, which must not grow or shrink while this list is in
        // use.
        const Service* service;
        const Port* port;
        int binding;
    };
    std::vector<PortBinding> ports;
    int otherTransport = -1; // of a SOAP binding not over HTTP, for the failure
    for (const Service& service : d.services) {
        for (const Port& port : service.ports) {
            const int binding = d.lookup(Symbol::Binding, port.binding);
            // Without its binding a port's SOAP version and transport are unknown, so the whole
            // reading fails here, even if other ports could be listed.
            if (binding < 0) {
                throw Failure{WsdlError::Undefined,
                              u"The binding %1 of the port %2 is not defined"_s.arg(
                                  d.nameText(port.binding), d.strings.text(port.name))};
            }
            const Binding& bound = d.bindings[std::size_t(binding)];
            if (bound.version == SoapVersion::None) {
                continue;
            }
            if (!Namespaces::isHttpTransport(d.strings.utf8(bound.transport))) {
                // Keeps the first such transport, and the port is passed over. It becomes a
                // failure only when no SOAP port over HTTP is found at all.
                otherTransport = otherTransport < 0 ? bound.transport : otherTransport;
                continue;
            }
            ports.push_back({&service, &port, binding});
        }
    }
    if (ports.empty() && otherTransport >= 0) {
        throw Failure{
            WsdlError::NotHttp,
            u"The description's SOAP ports are not over HTTP: their transport is %1"_s.arg(
                d.strings.text(otherTransport))};
    }
    if (ports.empty()) {
        throw Failure{WsdlError::NoSoapBinding,
                      u"The description has no SOAP 1.1 or SOAP 1.2 binding with a port"_s};
    }
    // An operation is known by its port type and its name (and its input's, for an overload):
    // one that a SOAP 1.1 binding offers is listed over SOAP 1.1 only.
    const auto key = [](const Binding& binding, const BindingOperation& operation) {
        return std::tuple(binding.type.ns, binding.type.local, operation.name, operation.inputName);
    };
    // Filled from all ports before any operation is listed, so a SOAP 1.2 port that comes before
    // the SOAP 1.1 one is treated the same.
    std::set<std::tuple<int, int, int, int>> overSoap11;
    for (const PortBinding& port : ports) {
        const Binding& binding = d.bindings[std::size_t(port.binding)];
        if (binding.version == SoapVersion::Soap11) {
            for (const BindingOperation& operation : binding.operations) {
                overSoap11.insert(key(binding, operation));
            }
        }
    }
    // Remembers the port by position, since the unusable entries are moved behind the others
    // before the labels are written.
    struct Listed {
        ListedOperation operation;
        int port;
    };
    std::vector<Listed> listed;
    std::vector<Listed> unusable; // listed after the others
    std::vector<bool> countedPorts(ports.size());
    AbstractOperations abstractOperations(d);
    for (std::size_t p = 0; p < ports.size(); ++p) {
        const Port* port = ports[p].port;
        const int bindingIndex = ports[p].binding;
        const Binding& binding = d.bindings[std::size_t(bindingIndex)];
        // A relative address is resolved against the document that holds the port, which may be an
        // imported one.
        const QUrl documentUrl(d.documentUrls.value(port->document));
        // Blanks around the address are the writer's, not the address's: kept, the address would
        // resolve as a relative reference to the document's own.
        const QString location = d.strings.text(port->location).trimmed();
        // An empty location must stay empty: resolving an empty URL would give the address of the
        // document itself.
        const QString address =
            location.isEmpty() ? QString() : documentUrl.resolved(QUrl(location)).toString();
        const int portType = d.lookup(Symbol::PortType, binding.type);
        PolicyAsks asks = asksOf(d, binding.policies);
        asks.add(asksOf(d, port->policies));
        // A SOAP 1.2 port whose operations are all listed over SOAP 1.1 is not counted.
        bool counted = binding.version == SoapVersion::Soap11;
        for (std::size_t i = 0; i < binding.operations.size(); ++i) {
            const BindingOperation& operation = binding.operations[i];
            if (binding.version == SoapVersion::Soap12 &&
                overSoap11.contains(key(binding, operation))) {
                continue;
            }
            ListedOperation one;
            one.text = d.strings.text(operation.name);
            one.address = address;
            one.soapAction = quoted(d.strings.text(operation.soapAction));
            one.version = binding.version;
            one.asks = asks;
            one.binding = bindingIndex;
            one.operation = int(i);
            one.portType = portType;
            if (portType >= 0) {
                one.abstractOperation = abstractOperations.find(portType, operation);
            }
            // wsa:Action is worked out only where a policy of the binding or the port asks for
            // addressing, and only when the abstract operation was found, as the action comes from
            // it.
            if (asks.addressing != Addressing::None && one.abstractOperation >= 0) {
                const PortType& type = d.portTypes[std::size_t(portType)];
                const AbstractOperation& abstract =
                    type.operations[std::size_t(one.abstractOperation)];
                one.wsaAction = abstract.inputAction != 0 ? d.strings.text(abstract.inputAction)
                                                          : defaultAction(d, type, abstract);
                // The HTTP action and wsa:Action agree.
                if (d.strings.text(operation.soapAction).isEmpty()) {
                    one.soapAction = quoted(one.wsaAction);
                }
            }
            // Must come after the port type and the operation are filled in, since it judges by
            // these.
            one.unusable = unusableReason(d, one);
            (one.unusable.isEmpty() ? listed : unusable).push_back({std::move(one), int(p)});
            counted = true;
        }
        countedPorts[p] = counted;
        d.listedPorts += counted ? 1 : 0;
    }
    // Ports of the same name in several services are told apart by their service's.
    std::unordered_map<int, int> portsNamed;
    for (std::size_t p = 0; p < ports.size(); ++p) {
        // Counted ports only, so a port with nothing to list does not force the service's name
        // onto another of the same name.
        portsNamed[ports[p].port->name] += countedPorts[p] ? 1 : 0;
    }
    listed.insert(listed.end(), std::make_move_iterator(unusable.begin()),
                  std::make_move_iterator(unusable.end()));
    d.operations.reserve(qsizetype(listed.size()));
    for (Listed& one : listed) {
        const PortBinding& port = ports[std::size_t(one.port)];
        // With a single counted port its name tells nothing apart. Otherwise an entry may read
        // "Get (StockPort)", or "Get (Stock.StockPort) (SOAP 1.2)" where two services have a port
        // of that name.
        if (d.listedPorts > 1) {
            const QString portName = d.strings.text(port.port->name);
            one.operation.text += u" ("_s +
                                  (portsNamed[port.port->name] > 1
                                       ? d.strings.text(port.service->name.local) + u'.' + portName
                                       : portName) +
                                  u')';
        }
        if (one.operation.version == SoapVersion::Soap12) {
            one.operation.text += u" (SOAP 1.2)"_s;
        }
        if (!one.operation.unusable.isEmpty()) {
            one.operation.text += u" (not usable: "_s + one.operation.unusable + u')';
        }
        d.operations.append(std::move(one.operation));
    }
}

std::unique_ptr<Description> readDescription(const QUrl& root,
                                             const std::function<QByteArray(const QUrl&)>& fetch)
{
    DescriptionLoader loader(root);
    while (const std::optional<QUrl> url = loader.next()) {
        // The fetched bytes are a temporary that lives to the end of this statement, which is as
        // long as add() needs them.
        loader.add(fetch(*url));
    }
    return loader.finish();
}

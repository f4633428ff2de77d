/*
 * Gathers a WSDL description from its root document and the documents reachable from it, and lists
 * the operations that can be called. The loader fetches nothing itself: next() gives the address
 * wanted, the caller passes its bytes to add(), and add() parses them into the shared Description
 * and queues the documents they name. When next() has no more, finish() completes the symbol
 * table, lists the operations of the SOAP 1.1 ports and hands the Description over. Problems found
 * on the way are thrown as Failure.
 */
#include "description_loader.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool isHttp(const QUrl& url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace

QString Description::nameText(QualifiedName name) const
{
    const QString local = strings.text(name.local);
    // A negative namespace id marks an undeclared prefix, 0 a name without a namespace.
    if (name.ns < 0) {
        return local + u" (its prefix is not declared)"_s;
    }
    return name.ns == 0 ? local : u"{%1}%2"_s.arg(strings.text(name.ns), local);
}

QUrl DescriptionLoader::addressUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
        trimmed.startsWith(u"https://"_s, Qt::CaseInsensitive) ||
        trimmed.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
        return QUrl(trimmed, QUrl::StrictMode);
    }
    if (trimmed.isEmpty()) {
        return {};
    }
    // Text with none of the three schemes counts as a path, a relative one starting from the
    // current directory.
    return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
}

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
          "http://schemas.xmlsoap.org/soap/encoding/"}) {
        m_description->strings.id(name);
    }
    m_pending.push_back({m_root});
    // The root counts towards maxDocuments too, and a reference back to the same address is not
    // queued again.
    m_named.insert(m_root.toString());
}

DescriptionLoader::~DescriptionLoader() = default;

std::optional<QUrl> DescriptionLoader::next() const
{
    if (m_pending.empty()) {
        return std::nullopt;
    }
    return m_pending.front().url;
}

// bytes must belong to the address next() gave last: the front of the queue supplies the base for
// relative references and the including namespace.
void DescriptionLoader::add(QByteArrayView bytes)
{
    Q_ASSERT(!m_pending.empty());
    const Pending document = m_pending.front();
    m_pending.pop_front();
    m_bytes += bytes.size();
    // The sum over all documents is limited, and tested before parsing, so the document that
    // passes the limit adds nothing to the model.
    if (m_bytes > WsdlError::maxBytes) {
        throw Failure{WsdlError::TooLarge, u"The description's documents pass 256 MiB"_s};
    }
    Description& d = *m_description;
    d.documentUrls.append(document.url.toString());
    // The index ties what is parsed to its entry in documentUrls, from which listOperations
    // resolves port addresses. m_read is 0 only for the root.
    const std::vector<DocumentReference> references =
        parseDocument(d, bytes, int(d.documentUrls.size()) - 1, m_read == 0, document.chameleon);
    ++m_read;
    for (const DocumentReference& reference : references) {
        follow(document.url, reference);
    }
}

void DescriptionLoader::follow(const QUrl& base, const DocumentReference& reference)
{
    const QUrl named(reference.location.trimmed());
    // Without fragment and dot segments, different spellings of one address give the same key
    // below.
    const QUrl url =
        base.resolved(named).adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    // Tested on the resolved address, so a relative reference is judged by where it leads.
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
    // Already read or queued; this is what ends a cycle of documents that name each other.
    if (m_named.contains(key)) {
        return;
    }
    if (m_named.size() >= WsdlError::maxDocuments) {
        throw Failure{
            WsdlError::TooManyDocuments,
            u"The description names more than %1 documents"_s.arg(WsdlError::maxDocuments)};
    }
    m_named.insert(key);
    m_pending.push_back({url, reference.includingNamespace});
}

// Can be called once, after the queue has run empty: it moves the Description out of the loader.
std::unique_ptr<Description> DescriptionLoader::finish()
{
    Q_ASSERT(m_pending.empty());
    Description& d = *m_description;
    // All documents are parsed by now, so the indexes are final. emplace keeps an existing entry:
    // of two messages with one name, the first parsed is found.
    for (std::size_t i = 0; i < d.messages.size(); ++i) {
        d.symbols.emplace(SymbolKey{Symbol::Message, d.messages[i].name}, int(i));
    }
    for (std::size_t i = 0; i < d.portTypes.size(); ++i) {
        d.symbols.emplace(SymbolKey{Symbol::PortType, d.portTypes[i].name}, int(i));
    }
    for (std::size_t i = 0; i < d.bindings.size(); ++i) {
        d.symbols.emplace(SymbolKey{Symbol::Binding, d.bindings[i].name}, int(i));
    }
    listOperations();
    return std::move(m_description);
}

void DescriptionLoader::listOperations()
{
    Description& d = *m_description;
    struct PortBinding {
        // Points into d.services, which stays valid because this method appends only to
        // d.operations.
        const Port* port;
        int binding;
    };
    std::vector<PortBinding> ports;
    bool soap12 = false;
    for (const Service& service : d.services) {
        for (const Port& port : service.ports) {
            const int binding = d.lookup(Symbol::Binding, port.binding);
            // One undefined binding fails the whole description, even if other ports are usable.
            if (binding < 0) {
                throw Failure{WsdlError::Undefined,
                              u"The binding %1 of the port %2 is not defined"_s.arg(
                                  d.nameText(port.binding), d.strings.text(port.name))};
            }
            const SoapVersion version = d.bindings[std::size_t(binding)].version;
            soap12 = soap12 || version == SoapVersion::Soap12;
            if (version == SoapVersion::Soap11) {
                ports.push_back({&port, binding});
            }
        }
    }
    // Bindings without a port count here as well; soap12 only chooses the wording of the failure
    // below.
    for (const Binding& binding : d.bindings) {
        soap12 = soap12 || binding.version == SoapVersion::Soap12;
    }
    if (ports.empty()) {
        throw Failure{WsdlError::NoSoap11Binding,
                      soap12 ? u"The description has only SOAP 1.2 bindings"_s
                             : u"The description has no SOAP 1.1 binding with a port"_s};
    }
    d.soap11Ports = int(ports.size());
    for (const auto& [port, bindingIndex] : ports) {
        const Binding& binding = d.bindings[std::size_t(bindingIndex)];
        const QUrl documentUrl(d.documentUrls.value(port->document));
        const QString location = d.strings.text(port->location);
        // Resolving an empty location would give the document's own URL, so it stays empty
        // instead.
        const QString address =
            location.isEmpty() ? QString() : documentUrl.resolved(QUrl(location)).toString();
        // Is -1 for an undefined port type; the operations are listed all the same, with
        // abstractOperation left at -1.
        const int portType = d.lookup(Symbol::PortType, binding.type);
        for (std::size_t i = 0; i < binding.operations.size(); ++i) {
            const BindingOperation& operation = binding.operations[i];
            ListedOperation listed;
            listed.text = d.strings.text(operation.name);
            if (ports.size() > 1) {
                listed.text += u" ("_s + d.strings.text(port->name) + u')';
            }
            listed.address = address;
            listed.soapAction = quoted(d.strings.text(operation.soapAction));
            listed.binding = bindingIndex;
            listed.operation = int(i);
            listed.portType = portType;
            if (portType >= 0) {
                const auto& abstract = d.portTypes[std::size_t(portType)].operations;
                for (std::size_t k = 0; k < abstract.size(); ++k) {
                    // Overloads share a name and differ by input name: with Find/A and Find/B in
                    // the port type, a binding's Find/B gets index 1. Where either side has no
                    // input name, the first operation of that name is taken.
                    if (abstract[k].name == operation.name &&
                        (operation.inputName == 0 || abstract[k].inputName == 0 ||
                         abstract[k].inputName == operation.inputName)) {
                        listed.abstractOperation = int(k);
                        break;
                    }
                }
            }
            d.operations.append(listed);
        }
    }
}

// next() only looks at the front of the queue and add() removes it, so each address must be added
// before the next is asked for. An exception from fetch or the loader ends the reading with no
// partial result.
std::unique_ptr<Description> readDescription(const QUrl& root,
                                             const std::function<QByteArray(const QUrl&)>& fetch)
{
    DescriptionLoader loader(root);
    while (const std::optional<QUrl> url = loader.next()) {
        loader.add(fetch(*url));
    }
    return loader.finish();
}

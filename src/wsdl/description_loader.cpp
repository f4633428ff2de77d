#include "description_loader.h"

#include <QDir>
#include <QFileInfo>

#include <set>
#include <tuple>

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
    text.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + text + u'"';
}

} // namespace

QString Description::nameText(QualifiedName name) const
{
    const QString local = strings.text(name.local);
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
          "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/2003/05/soap-envelope"}) {
        m_description->strings.id(name);
    }
    m_pending.push_back({m_root});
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

void DescriptionLoader::add(QByteArrayView bytes)
{
    Q_ASSERT(!m_pending.empty());
    const Pending document = m_pending.front();
    m_pending.pop_front();
    m_bytes += bytes.size();
    if (m_bytes > WsdlError::maxBytes) {
        throw Failure{WsdlError::TooLarge, u"The description's documents pass 256 MiB"_s};
    }
    Description& d = *m_description;
    d.documentUrls.append(document.url.toString());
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
    const QUrl url =
        base.resolved(named).adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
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

std::unique_ptr<Description> DescriptionLoader::finish()
{
    Q_ASSERT(m_pending.empty());
    Description& d = *m_description;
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

namespace {

// What a binding's or a port's policies ask for, its references looked up by id.
PolicyAsks asksOf(const Description& d, const PolicyUse& use)
{
    PolicyAsks asks = use.own;
    for (const int index : use.inlinePolicies) {
        asks.add(d.policies[std::size_t(index)].asks);
    }
    for (const int id : use.references) {
        for (const Policy& policy : d.policies) {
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
    const QString input = operation.inputName != 0
                              ? d.strings.text(operation.inputName)
                              : d.strings.text(operation.name) +
                                    (operation.output.isNull() ? QString() : u"Request"_s);
    return ns + d.strings.text(portType.name.local) + delimiter + input;
}

} // namespace

void DescriptionLoader::listOperations()
{
    Description& d = *m_description;
    struct PortBinding {
        const Port* port;
        int binding;
    };
    std::vector<PortBinding> ports;
    for (const Service& service : d.services) {
        for (const Port& port : service.ports) {
            const int binding = d.lookup(Symbol::Binding, port.binding);
            if (binding < 0) {
                throw Failure{WsdlError::Undefined,
                              u"The binding %1 of the port %2 is not defined"_s.arg(
                                  d.nameText(port.binding), d.strings.text(port.name))};
            }
            if (d.bindings[std::size_t(binding)].version != SoapVersion::None) {
                ports.push_back({&port, binding});
            }
        }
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
    std::set<std::tuple<int, int, int, int>> overSoap11;
    for (const auto& [port, bindingIndex] : ports) {
        const Binding& binding = d.bindings[std::size_t(bindingIndex)];
        if (binding.version == SoapVersion::Soap11) {
            for (const BindingOperation& operation : binding.operations) {
                overSoap11.insert(key(binding, operation));
            }
        }
    }
    struct Listed {
        ListedOperation operation;
        int port;
    };
    std::vector<Listed> listed;
    for (std::size_t p = 0; p < ports.size(); ++p) {
        const auto& [port, bindingIndex] = ports[p];
        const Binding& binding = d.bindings[std::size_t(bindingIndex)];
        const QUrl documentUrl(d.documentUrls.value(port->document));
        // Blanks around the address are the writer's, not the address's: kept, the address would
        // resolve as a relative reference to the document's own.
        const QString location = d.strings.text(port->location).trimmed();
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
                const auto& abstract = d.portTypes[std::size_t(portType)].operations;
                for (std::size_t k = 0; k < abstract.size(); ++k) {
                    if (abstract[k].name == operation.name &&
                        (operation.inputName == 0 || abstract[k].inputName == 0 ||
                         abstract[k].inputName == operation.inputName)) {
                        one.abstractOperation = int(k);
                        break;
                    }
                }
            }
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
            listed.push_back({std::move(one), int(p)});
            counted = true;
        }
        d.listedPorts += counted ? 1 : 0;
    }
    for (Listed& one : listed) {
        if (d.listedPorts > 1) {
            one.operation.text +=
                u" ("_s + d.strings.text(ports[std::size_t(one.port)].port->name) + u')';
        }
        if (one.operation.version == SoapVersion::Soap12) {
            one.operation.text += u" (SOAP 1.2)"_s;
        }
        d.operations.append(std::move(one.operation));
    }
}

std::unique_ptr<Description> readDescription(const QUrl& root,
                                             const std::function<QByteArray(const QUrl&)>& fetch)
{
    DescriptionLoader loader(root);
    while (const std::optional<QUrl> url = loader.next()) {
        loader.add(fetch(*url));
    }
    return loader.finish();
}

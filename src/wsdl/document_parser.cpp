/*
 * Reads one WSDL or schema document through libxml2's SAX callbacks, adds its definitions to a
 * shared Description and returns the further documents it names. Each open element has a Frame on
 * a stack, whose context decides in start() how its children are read; an element that start()
 * opens no frame for gets a Skip frame, and everything below it is passed over. Frames refer to
 * the model by index, because its vectors grow during the parse. A failure in a callback is stored
 * and the parser stopped, and parse() throws it once libxml has returned, so that no exception
 * passes through C code.
 */
#include "document_parser.h"

#include "namespaces.h"
#include "wsdl_errors.h"

#include <soap/libxml_setup.h>

#include <cstring>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <memory>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// Cuts the four blanks of XML and no others. The result is a view into the same text, so it lives
// no longer than its argument.
std::string_view trimmed(std::string_view value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!value.empty() && blank(value.front())) {
        value.remove_prefix(1);
    }
    while (!value.empty() && blank(value.back())) {
        value.remove_suffix(1);
    }
    return value;
}

// libxml passes null for a missing prefix or namespace; here that becomes an empty view.
std::string_view view(const xmlChar* text)
{
    return text == nullptr ? std::string_view()
                           : std::string_view(reinterpret_cast<const char*>(text));
}

// What an open element is, for the elements below it.
enum class Context : std::uint8_t {
    // Nothing below such an element is read: its children become Skip frames as well.
    Skip,
    Definitions,
    Types,
    Schema,
    // The frame's index is a position in the nodes here, but in the schemas for Schema;
    // schemaChild() tells the two apart.
    SchemaNode,
    Message,
    PortType,
    PortTypeOperation,
    Binding,
    BindingOperation,
    // The index is still the binding's. The operation meant is the last one of that binding.
    BindingInput,
    BindingOutput,
    MimeInput, // a mime:multipartRelated of the input: its mime:part hold the input's parts
    MimeOutput,
    Service,
    Port,
    Policy, // a wsp:Policy and all below it
};

struct Frame {
    Context context;
    int index = -1;     // the node, message, binding... it fills
    int lastChild = -1; // of a schema node or schema: the last node linked below it
    // How many namespace declarations the element made, for endElement() to take back.
    int declarations = 0;
};

// The views point into libxml's buffers and hold only during the startElement() call that made
// them; what is kept beyond it has to be stored as a string id or a QString.
struct Attribute {
    std::string_view local;
    std::string_view ns;
    std::string_view value;
};

// The state of a single parse. The references and the first failure pile up in it and are not
// reset, so each document needs a new Parser.
class Parser {
public:
    Parser(Description& description, int document, bool root, int chameleon,
           const ParseWatch& watch)
        : m_d(description), m_document(document), m_root(root), m_chameleon(chameleon),
          m_xmlNamespace(description.strings.id(Namespaces::xml)), m_watch(watch)
    {
    }

    std::vector<DocumentReference> parse(QByteArrayView bytes);

private:
    // Static, as libxml takes plain function pointers. The user argument is the Parser that
    // parse() sets as userData.
    static void startElement(void* user, const xmlChar* local, const xmlChar* prefix,
                             const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                             int attributeCount, int defaulted, const xmlChar** attributes);
    static void endElement(void* user, const xmlChar*, const xmlChar*, const xmlChar*);
    static void internalSubset(void* user, const xmlChar*, const xmlChar*, const xmlChar*);
    static void structuredError(void* user, xmlErrorPtr error);

    void start(std::string_view ns, std::string_view local);
    void stop(Failure failure);
    void watched();
    std::optional<std::string_view> attribute(std::string_view local) const;
    std::optional<std::string_view> attributeIn(std::string_view ns, std::string_view local) const;
    void policyChild(std::string_view ns, std::string_view local, PolicyUse& use);
    void assertion(std::string_view ns, std::string_view local, PolicyAsks& asks) const;
    // An absent attribute and an empty one give the same id; where the difference matters,
    // attribute() is asked directly.
    int text(std::string_view local) { return m_d.strings.id(attribute(local).value_or("")); }
    // A name= or part=: the blanks around it are dropped (and remembered for the status).
    int name(std::string_view local = "name");
    QualifiedName qualified(std::string_view local);
    // A reference to a message, a port type or a binding.
    QualifiedName reference(Symbol symbol, std::string_view local);
    QualifiedName resolve(std::string_view value);
    int namespaceOf(std::string_view prefix) const;

    Context rootContext(std::string_view ns, std::string_view local);
    void openSchema();
    void schemaChild(std::string_view ns, std::string_view local, Frame& parent);
    void definitionsChild(std::string_view ns, std::string_view local);
    void bindingUse(std::string_view ns, std::string_view local, BodyUse& use);
    // The operation being read, which is the last one of its binding. m_bindingIndex must be set
    // first, as the callers in start() do.
    BindingOperation& bindingOperation()
    {
        return m_d.bindings[std::size_t(m_bindingIndex)].operations.back();
    }

    Description& m_d;
    int m_document;
    bool m_root;
    int m_chameleon;
    int m_xmlNamespace;
    xmlParserCtxtPtr m_context = nullptr;
    std::vector<Frame> m_frames;
    // A stack of the declarations in force, the innermost at the back.
    std::vector<std::pair<int, int>> m_namespaces; // prefix, uri
    std::vector<Attribute> m_attributes;
    std::vector<DocumentReference> m_references;
    // Holds the first failure only. Once it is set, startElement() reads nothing more.
    std::optional<Failure> m_failure;
    int m_targetNamespace = 0;
    int m_bindingIndex = -1;
    QString m_url;
    const ParseWatch& m_watch;
    qint64 m_total = 0;
    // The byte position from which progress is reported next.
    qint64 m_nextReport = 0;
    unsigned m_elements = 0;
};

std::vector<DocumentReference> Parser::parse(QByteArrayView bytes)
{
    initLibxml();
    m_url = m_d.documentUrls.value(m_document);
    // Frees the parser context on the throws below as well. The size fits an int because the
    // loader admits no more than 256 MiB in total.
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
        xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size())), xmlFreeParserCtxt);
    if (!context) {
        throw outOfMemory();
    }
    m_context = context.get();
    m_total = bytes.size();
    m_nextReport = m_total / 100;
    // No XML_PARSE_NOENT, DTDLOAD, DTDATTR or XINCLUDE; a document type declaration stops the
    // parse before its first declaration is read.
    xmlCtxtUseOptions(m_context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Everything not set here stays null, so no tree is built, and text and comments are dropped.
    // The magic number makes libxml call the namespace-aware element callbacks.
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &Parser::startElement;
    handler.endElementNs = &Parser::endElement;
    handler.internalSubset = &Parser::internalSubset;
    handler.serror = &Parser::structuredError;
    *m_context->sax = handler;
    // Set after the context is made, since libxml starts with the context itself as user data.
    m_context->userData = this;
    m_frames.reserve(64);
    xmlParseDocument(m_context);
    // Looked at before wellFormed, because it carries the exact reason, and a stop on our side is
    // not always an XML error.
    if (m_failure) {
        throw *m_failure;
    }
    if (!m_context->wellFormed) {
        throw Failure{WsdlError::NotXml,
                      u"%1 is not XML: %2"_s.arg(m_url, u"the document ends too early"_s)};
    }
    return std::move(m_references);
}

// Keeps the first failure, as later ones may only follow from the stop. It returns normally and
// the current callback runs on, so callers must leave the model in order or return at once.
void Parser::stop(Failure failure)
{
    if (!m_failure) {
        m_failure = std::move(failure);
    }
    xmlStopParser(m_context);
}

// Every so many elements: the cancel flag looked at, the progress reported.
void Parser::watched()
{
    constexpr unsigned every = 4096;
    // Looks at the flag at elements 4096, 8192 and so on. The counter may wrap around without
    // upsetting this, since 4096 divides the range of an unsigned.
    if (++m_elements % every != 0) {
        return;
    }
    // Relaxed order is enough: the flag alone matters, and no other data is read on the strength
    // of it.
    if (m_watch.cancelled != nullptr && m_watch.cancelled->load(std::memory_order_relaxed)) {
        stop(Failure{WsdlError::Cancelled, u"The reading was cancelled"_s});
        return;
    }
    // Only a document large enough to wait for.
    constexpr qint64 reported = 1000000;
    if (!m_watch.progress || m_total < reported) {
        return;
    }
    const qint64 parsed = xmlByteConsumed(m_context);
    if (parsed >= m_nextReport) {
        // The next report waits for another hundredth of the document. With 5,000,000 bytes,
        // reports are at least 50,000 bytes apart, so there are about a hundred at most.
        m_nextReport = parsed + m_total / 100;
        m_watch.progress(parsed, m_total);
    }
}

void Parser::structuredError(void* user, xmlErrorPtr error)
{
    auto* self = static_cast<Parser*>(user);
    // Warnings are passed over, while recoverable errors, such as an undeclared prefix on an
    // element, stop the reading too. Errors after the first are dropped.
    if (error == nullptr || error->level < XML_ERR_ERROR || self->m_failure) {
        return;
    }
    const QString message = QString::fromUtf8(error->message).trimmed();
    // libxml gives the column in int2. Its messages end in a line break, which the trimming above
    // removes.
    self->m_failure = Failure{WsdlError::NotXml, u"%1 is not XML: %2:%3: %4"_s.arg(self->m_url)
                                                     .arg(error->line)
                                                     .arg(error->int2)
                                                     .arg(message)};
    xmlStopParser(self->m_context);
}

// libxml calls this when it meets a DOCTYPE, with or without declarations of its own. Stopping
// here means that no entity gets defined.
void Parser::internalSubset(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* self = static_cast<Parser*>(user);
    self->stop(
        Failure{WsdlError::NotXml,
                u"%1 is not XML: it has a document type declaration, which is not read"_s.arg(
                    self->m_url)});
}

void Parser::startElement(void* user, const xmlChar* local, const xmlChar*, const xmlChar* uri,
                          int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                          const xmlChar** attributes)
{
    auto* self = static_cast<Parser*>(user);
    // May stop the parser for a cancelled reading, hence the check for a failure right after it.
    self->watched();
    if (self->m_failure) {
        return;
    }
    Description& d = self->m_d;
    // The declarations come as pairs of prefix and URI. They are entered before start() runs,
    // because the element's own attributes may already use the prefixes it declares.
    for (int i = 0; i < namespaceCount; ++i) {
        const int prefix = d.strings.id(view(namespaces[2 * i]));
        const int ns = d.strings.id(view(namespaces[2 * i + 1]));
        self->m_namespaces.emplace_back(prefix, ns);
        if (prefix != 0) {
            d.prefixes.emplace(ns, prefix);
        }
    }
    self->m_attributes.clear();
    for (int i = 0; i < attributeCount; ++i) {
        // libxml gives five pointers for an attribute: local name, prefix, URI, and the beginning
        // and end of the value. The value has no terminating null, so its length is the difference
        // of the last two.
        const xmlChar** a = attributes + 5 * i;
        self->m_attributes.push_back(
            {view(a[0]), view(a[2]),
             std::string_view(reinterpret_cast<const char*>(a[3]), std::size_t(a[4] - a[3]))});
    }
    const std::size_t depth = self->m_frames.size();
    self->start(view(uri), view(local));
    // start() pushes one frame or none. The Skip frame fills the gap, so each element has exactly
    // one for endElement() to pop.
    if (self->m_frames.size() == depth) {
        self->m_frames.push_back({Context::Skip});
    }
    // Set here for any kind of frame, since start() does not know the count.
    self->m_frames.back().declarations = namespaceCount;
}

void Parser::endElement(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* self = static_cast<Parser*>(user);
    // The stack can be empty when a failure kept startElement() from pushing a frame.
    if (self->m_frames.empty()) {
        return;
    }
    self->m_namespaces.resize(self->m_namespaces.size() -
                              std::size_t(self->m_frames.back().declarations));
    self->m_frames.pop_back();
}

// Finds attributes without a namespace only, as a default namespace does not apply to attributes.
// Nothing returned means absent, while an empty view means written but empty.
std::optional<std::string_view> Parser::attribute(std::string_view local) const
{
    for (const Attribute& a : m_attributes) {
        if (a.local == local && a.ns.empty()) {
            return a.value;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> Parser::attributeIn(std::string_view ns,
                                                    std::string_view local) const
{
    for (const Attribute& a : m_attributes) {
        if (a.local == local && a.ns == ns) {
            return a.value;
        }
    }
    return std::nullopt;
}

// The assertions that shape a sample or the window's note; any other is passed over.
void Parser::assertion(std::string_view ns, std::string_view local, PolicyAsks& asks) const
{
    if ((ns == Namespaces::addressingWsdl && local == "UsingAddressing") ||
        (ns == Namespaces::addressingMetadata && local == "Addressing")) {
        asks.addressing = Addressing::W3c;
    } else if ((ns == Namespaces::addressingSubmissionPolicy ||
                ns == Namespaces::addressingSubmission) &&
               local == "UsingAddressing") {
        // The W3C form sets its value unconditionally and this one only where none is set, so W3C
        // wins in whichever order the two appear.
        if (asks.addressing == Addressing::None) {
            asks.addressing = Addressing::Submission;
        }
    } else if (ns == Namespaces::securityPolicy11 || ns == Namespaces::securityPolicy12 ||
               ns == Namespaces::securityPolicy13) {
        // Flags are only ever raised here, so several assertions in one policy add up.
        asks.messageBinding =
            asks.messageBinding || local == "SymmetricBinding" || local == "AsymmetricBinding";
        asks.transportBinding = asks.transportBinding || local == "TransportBinding";
        // The ending covers the whole family, such as SignedSupportingTokens and
        // EndorsingSupportingTokens.
        asks.supportingTokens = asks.supportingTokens || local.ends_with("SupportingTokens");
    } else if ((ns == Namespaces::reliablePolicy10 || ns == Namespaces::reliablePolicy11) &&
               local == "RMAssertion") {
        asks.reliableMessaging = true;
    }
}

// A child of a binding or a port: a policy, a reference to one, or an assertion written in it.
void Parser::policyChild(std::string_view ns, std::string_view local, PolicyUse& use)
{
    if (Namespaces::isPolicy(ns) && local == "Policy") {
        // An inline policy is known by its position, which goes into the use; its assertions are
        // added as the elements below it are read. The use lies in a binding or a port, so it
        // stays valid when the list of policies grows.
        m_d.policies.push_back({});
        const int index = int(m_d.policies.size()) - 1;
        use.inlinePolicies.push_back(index);
        m_frames.push_back({Context::Policy, index});
        return;
    }
    if (Namespaces::isPolicy(ns) && local == "PolicyReference") {
        std::string_view uri = attribute("URI").value_or("");
        // "#Tls" refers to the policy whose id is Tls, so the sign is cut off. Any other URI is
        // kept whole and matched as it stands.
        if (uri.starts_with('#')) {
            uri.remove_prefix(1);
        }
        use.references.push_back(m_d.strings.id(uri));
        return;
    }
    assertion(ns, local, use.own);
}

int Parser::namespaceOf(std::string_view prefix) const
{
    // Looks the prefix up without adding it: a prefix never seen as a string cannot have been
    // declared.
    const int id = m_d.strings.find(prefix);
    if (id >= 0) {
        // From the back, so that an inner declaration hides an outer one of the same prefix.
        for (auto it = m_namespaces.rbegin(); it != m_namespaces.rend(); ++it) {
            if (it->first == id) {
                return it->second;
            }
        }
    }
    // XML binds this prefix without a declaration.
    if (prefix == "xml") {
        return m_xmlNamespace;
    }
    // An unprefixed name without a default namespace is in none, which is 0. An undeclared prefix
    // gives -1, which matches no definition and which nameText() puts into words.
    return prefix.empty() ? 0 : -1;
}

// With tns declared as urn:shop, "tns:Order" becomes {urn:shop}Order. A plain "Order" takes the
// default namespace in force at this element.
QualifiedName Parser::resolve(std::string_view value)
{
    value = trimmed(value);
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
        return {namespaceOf({}), m_d.strings.id(value)};
    }
    return {namespaceOf(value.substr(0, colon)), m_d.strings.id(value.substr(colon + 1))};
}

QualifiedName Parser::qualified(std::string_view local)
{
    const auto value = attribute(local);
    return value ? resolve(*value) : QualifiedName{};
}

QualifiedName Parser::reference(Symbol symbol, std::string_view local)
{
    const QualifiedName name = qualified(local);
    // The name is recorded as the default namespace made it. In a WSDL whose default namespace is
    // WSDL's own, binding="StockSoap" becomes a name in that namespace, which usually matches
    // nothing; this record lets the loader match it by its local name later.
    if (!name.isNull() && trimmed(*attribute(local)).find(':') == std::string_view::npos) {
        m_d.unprefixed.insert({symbol, name});
    }
    return name;
}

int Parser::name(std::string_view local)
{
    const std::string_view value = attribute(local).value_or("");
    const std::string_view kept = trimmed(value);
    const int id = m_d.strings.id(kept);
    // A value of blanks only counts as no name and is not noted.
    if (kept.size() != value.size() && !kept.empty()) {
        m_d.trimmedNames.insert(id);
    }
    return id;
}

Context Parser::rootContext(std::string_view ns, std::string_view local)
{
    // The target namespace is taken here, before the first child, because each definition's name
    // is built from it.
    if (ns == Namespaces::wsdl && local == "definitions") {
        m_targetNamespace = text("targetNamespace");
        return Context::Definitions;
    }
    // A schema may stand at the root of a document that another one names, but not of the first
    // document.
    if (!m_root && Namespaces::isSchema(ns) && local == "schema") {
        return Context::Schema;
    }
    const QString name = ns.empty()
                             ? QString::fromUtf8(local)
                             : u"{%1}%2"_s.arg(QString::fromUtf8(ns), QString::fromUtf8(local));
    stop(Failure{
        WsdlError::NotWsdl,
        m_root ? u"%1 is not a WSDL: its root element is %2"_s.arg(m_url, name)
               : u"%1 is neither a WSDL nor a schema: its root element is %2"_s.arg(m_url, name)});
    // The parser is stopped by now; the context only gives the caller a frame to push.
    return Context::Skip;
}

void Parser::openSchema()
{
    SchemaInfo info;
    const auto target = attribute("targetNamespace");
    // A targetNamespace that is written, even an empty one, is the schema's own. Only a schema
    // without the attribute takes the namespace of the one that includes it.
    info.targetNamespace = target ? m_d.strings.id(*target) : m_chameleon;
    info.elementsQualified = attribute("elementFormDefault").value_or("") == "qualified";
    info.attributesQualified = attribute("attributeFormDefault").value_or("") == "qualified";
    m_d.schemas.push_back(info);
    m_frames.push_back({Context::Schema, int(m_d.schemas.size()) - 1});
}

void Parser::start(std::string_view ns, std::string_view local)
{
    if (m_frames.empty()) {
        const Context context = rootContext(ns, local);
        if (context == Context::Schema) {
            openSchema();
        } else {
            m_frames.push_back({context});
        }
        return;
    }
    // This reference ends with the first push_back() on m_frames, so the cases must finish with
    // parent before they push, or copy its index in the push itself.
    Frame& parent = m_frames.back();
    switch (parent.context) {
    case Context::Skip:
        return;
    case Context::Definitions:
        definitionsChild(ns, local);
        return;
    case Context::Types:
        if (Namespaces::isSchema(ns) && local == "schema") {
            openSchema();
        }
        return;
    case Context::Schema:
    case Context::SchemaNode:
        schemaChild(ns, local, parent);
        return;
    case Context::Message:
        if (ns == Namespaces::wsdl && local == "part") {
            m_d.messages[std::size_t(parent.index)].parts.push_back(
                {name(), qualified("element"), qualified("type")});
        }
        return;
    case Context::PortType:
        if (ns == Namespaces::wsdl && local == "operation") {
            AbstractOperation operation;
            operation.name = name();
            // Added before its children are read; they find it as the last operation of the port
            // type.
            m_d.portTypes[std::size_t(parent.index)].operations.push_back(operation);
            m_frames.push_back({Context::PortTypeOperation, parent.index});
        }
        return;
    case Context::PortTypeOperation: {
        AbstractOperation& operation = m_d.portTypes[std::size_t(parent.index)].operations.back();
        if (ns == Namespaces::wsdl && local == "input") {
            operation.input = reference(Symbol::Message, "message");
            operation.inputName = name();
            // The action attribute has a namespace for each version of addressing. The first one
            // found in this order is taken, and without any the loader works out a default.
            for (const std::string_view actionNs :
                 {Namespaces::addressingWsdl, Namespaces::addressingMetadata,
                  Namespaces::addressingSubmission}) {
                if (const auto action = attributeIn(actionNs, "Action")) {
                    operation.inputAction = m_d.strings.id(*action);
                    break;
                }
            }
        } else if (ns == Namespaces::wsdl && local == "output") {
            operation.output = reference(Symbol::Message, "message");
        }
        return;
    }
    case Context::Binding: {
        Binding& binding = m_d.bindings[std::size_t(parent.index)];
        // The version is set by this child alone. A binding without it, such as one for plain HTTP
        // GET, is passed over by listOperations().
        if (local == "binding" && (ns == Namespaces::soap11 || ns == Namespaces::soap12)) {
            binding.version = ns == Namespaces::soap11 ? SoapVersion::Soap11 : SoapVersion::Soap12;
            binding.style = text("style");
            binding.transport = m_d.strings.id(trimmed(attribute("transport").value_or("")));
        } else if (ns == Namespaces::wsdl && local == "operation") {
            BindingOperation operation;
            operation.name = name();
            binding.operations.push_back(std::move(operation));
            m_frames.push_back({Context::BindingOperation, parent.index});
        } else {
            // Whatever else stands in a binding may be a policy or an assertion; elements that are
            // neither leave no trace.
            policyChild(ns, local, binding.policies);
        }
        return;
    }
    case Context::BindingOperation: {
        // Must come before bindingOperation(), which reads it.
        m_bindingIndex = parent.index;
        BindingOperation& operation = bindingOperation();
        if (local == "operation" && (ns == Namespaces::soap11 || ns == Namespaces::soap12)) {
            const auto action = attribute("soapAction");
            // soapAction="" and no soapAction at all give the same string id, so the difference is
            // kept separately.
            operation.hasSoapAction = action.has_value();
            operation.soapAction = m_d.strings.id(action.value_or(""));
            operation.style = text("style");
        } else if (ns == Namespaces::wsdl && local == "input") {
            operation.inputName = name();
            m_frames.push_back({Context::BindingInput, parent.index});
        } else if (ns == Namespaces::wsdl && local == "output") {
            m_frames.push_back({Context::BindingOutput, parent.index});
        }
        return;
    }
    case Context::BindingInput:
    case Context::BindingOutput: {
        m_bindingIndex = parent.index;
        const bool input = parent.context == Context::BindingInput;
        // Opens a wrapper frame, and the parts inside it lead back to the input or output context.
        // A soap:body within a mime:part is thus read just like one directly below the input.
        if (ns == Namespaces::mime && local == "multipartRelated") {
            m_frames.push_back({input ? Context::MimeInput : Context::MimeOutput, parent.index});
            return;
        }
        bindingUse(ns, local, input ? bindingOperation().input : bindingOperation().output);
        return;
    }
    case Context::MimeInput:
    case Context::MimeOutput:
        if (ns == Namespaces::mime && local == "part") {
            m_frames.push_back({parent.context == Context::MimeInput ? Context::BindingInput
                                                                     : Context::BindingOutput,
                                parent.index});
        }
        return;
    case Context::Policy:
        // Applies to any depth, since each element below passes the policy's index on.
        // Alternatives are not told apart: assertions in different branches of a wsp:ExactlyOne
        // all count together.
        assertion(ns, local, m_d.policies[std::size_t(parent.index)].asks);
        m_frames.push_back({Context::Policy, parent.index});
        return;
    case Context::Service:
        if (ns == Namespaces::wsdl && local == "port") {
            // The version and the location are placeholders until the address child is read. The
            // document's index is kept because a relative address is resolved against that
            // document.
            m_d.services[std::size_t(parent.index)].ports.push_back(
                {name(),
                 reference(Symbol::Binding, "binding"),
                 SoapVersion::None,
                 0,
                 m_document,
                 {}});
            m_frames.push_back({Context::Port, parent.index});
        }
        return;
    case Context::Port:
        // Only a SOAP address gives a location; any other child is tried as a policy.
        if (local == "address" && (ns == Namespaces::soap11 || ns == Namespaces::soap12)) {
            Port& port = m_d.services[std::size_t(parent.index)].ports.back();
            port.addressVersion =
                ns == Namespaces::soap11 ? SoapVersion::Soap11 : SoapVersion::Soap12;
            port.location = text("location");
        } else {
            policyChild(ns, local, m_d.services[std::size_t(parent.index)].ports.back().policies);
        }
        return;
    }
}

void Parser::bindingUse(std::string_view ns, std::string_view local, BodyUse& use)
{
    if (ns == Namespaces::mime && local == "content") {
        // A mime:content without a part names nothing that could be attached, so it is left out.
        if (attribute("part")) {
            use.attachments.push_back(name("part"));
        }
        return;
    }
    if (ns != Namespaces::soap11 && ns != Namespaces::soap12) {
        return;
    }
    if (local == "body") {
        use.encoded = attribute("use").value_or("") == "encoded";
        use.ns = text("namespace");
        if (const auto parts = attribute("parts")) {
            // Tells parts="" (no part in the body) from a missing attribute, as the list is empty
            // in both cases.
            use.partsGiven = true;
            std::string_view rest = *parts;
            // Splits at single blanks and drops the empty tokens between them: "a  b" gives a, an
            // empty token and b, of which two are kept. At the last token blank is npos, and
            // substr() takes the whole rest.
            while (!rest.empty()) {
                const std::size_t blank = rest.find_first_of(" \t\r\n");
                const std::string_view token = rest.substr(0, blank);
                if (!token.empty()) {
                    use.parts.push_back(m_d.strings.id(token));
                }
                rest =
                    blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            }
        }
    } else if (local == "header") {
        use.headers.push_back({reference(Symbol::Message, "message"), name("part"),
                               attribute("use").value_or("") == "encoded"});
    }
}

void Parser::definitionsChild(std::string_view ns, std::string_view local)
{
    if (Namespaces::isPolicy(ns) && local == "Policy") {
        // wsu:Id goes before a plain Id. PolicyReference finds the policy by this value.
        const auto id = attributeIn(Namespaces::wssUtility, "Id");
        m_d.policies.push_back({m_d.strings.id(id.value_or(attribute("Id").value_or(""))), {}});
        m_frames.push_back({Context::Policy, int(m_d.policies.size()) - 1});
        return;
    }
    if (ns != Namespaces::wsdl) {
        return;
    }
    // Reads the current element's name attribute when called, so it has to run while that
    // element's attributes are loaded.
    const auto named = [&] { return QualifiedName{m_targetNamespace, name()}; };
    if (local == "import") {
        // An import without a location names no document to read, and is passed over without a
        // failure.
        if (const auto location = attribute("location")) {
            m_references.push_back({DocumentReference::Kind::Wsdl, QString::fromUtf8(*location)});
        }
    } else if (local == "types") {
        m_frames.push_back({Context::Types});
    } else if (local == "message") {
        // The definition is added first, so that its frame can point to the last position in the
        // vector.
        m_d.messages.push_back({named(), {}});
        m_frames.push_back({Context::Message, int(m_d.messages.size()) - 1});
    } else if (local == "portType") {
        m_d.portTypes.push_back({named(), {}});
        m_frames.push_back({Context::PortType, int(m_d.portTypes.size()) - 1});
    } else if (local == "binding") {
        Binding binding;
        binding.name = named();
        binding.type = reference(Symbol::PortType, "type");
        m_d.bindings.push_back(std::move(binding));
        m_frames.push_back({Context::Binding, int(m_d.bindings.size()) - 1});
    } else if (local == "service") {
        m_d.services.push_back({named(), {}});
        m_frames.push_back({Context::Service, int(m_d.services.size()) - 1});
    }
}

// Gives nothing for elements that do not shape a sample, and these are skipped with all below
// them. The "all" group is treated as a sequence, that is, in the order written.
std::optional<SchemaKind> schemaKind(std::string_view local)
{
    static const std::pair<std::string_view, SchemaKind> kinds[] = {
        {"element", SchemaKind::Element},
        {"attribute", SchemaKind::Attribute},
        {"complexType", SchemaKind::ComplexType},
        {"simpleType", SchemaKind::SimpleType},
        {"sequence", SchemaKind::Sequence},
        {"all", SchemaKind::Sequence},
        {"choice", SchemaKind::Choice},
        {"group", SchemaKind::Group},
        {"attributeGroup", SchemaKind::AttributeGroup},
        {"extension", SchemaKind::Extension},
        {"restriction", SchemaKind::Restriction},
        {"simpleContent", SchemaKind::SimpleContent},
        {"complexContent", SchemaKind::ComplexContent},
    };
    for (const auto& [name, kind] : kinds) {
        if (name == local) {
            return kind;
        }
    }
    return std::nullopt;
}

// Simple and complex types share one symbol, because XML Schema keeps them in a single space of
// names. Kinds without an entry cannot be referred to by name.
std::optional<Symbol> globalSymbol(SchemaKind kind)
{
    switch (kind) {
    case SchemaKind::Element:
        return Symbol::Element;
    case SchemaKind::Attribute:
        return Symbol::Attribute;
    case SchemaKind::ComplexType:
    case SchemaKind::SimpleType:
        return Symbol::Type;
    case SchemaKind::Group:
        return Symbol::Group;
    case SchemaKind::AttributeGroup:
        return Symbol::AttributeGroup;
    default:
        return std::nullopt;
    }
}

void Parser::schemaChild(std::string_view ns, std::string_view local, Frame& parent)
{
    if (!Namespaces::isSchema(ns)) {
        return;
    }
    const bool atSchema = parent.context == Context::Schema;
    // Below the top level the parent is a node, and it passes on the schema it belongs to.
    const int schema = atSchema ? parent.index : m_d.nodes[std::size_t(parent.index)].schema;
    if (atSchema && (local == "import" || local == "include" || local == "redefine")) {
        if (const auto location = attribute("schemaLocation")) {
            // An included or redefined schema may take over this one's target namespace, so that
            // is passed along; an imported one has a namespace of its own and gets 0.
            const bool include = local != "import";
            m_references.push_back(
                {include ? DocumentReference::Kind::SchemaInclude
                         : DocumentReference::Kind::SchemaImport,
                 QString::fromUtf8(*location),
                 include ? m_d.schemas[std::size_t(schema)].targetNamespace : 0});
        }
        if (local != "redefine") {
            return;
        }
    }
    const std::optional<SchemaKind> kind = schemaKind(local);
    if (!kind) {
        return; // annotation, any, anyAttribute, facets...
    }
    SchemaNode node;
    node.kind = *kind;
    node.schema = schema;
    node.global = atSchema;
    node.name = name();
    node.ref = qualified("ref");
    // An extension or restriction names its type in "base", so later code finds it in one field
    // for every kind.
    node.type = qualified(
        *kind == SchemaKind::Extension || *kind == SchemaKind::Restriction ? "base" : "type");
    if (const auto form = attribute("form")) {
        node.form = *form == "qualified" ? Form::Qualified : Form::Unqualified;
    }
    const auto use = attribute("use").value_or("");
    node.required = use == "required";
    // maxOccurs="0" forbids an element just as use="prohibited" forbids an attribute.
    node.prohibited = use == "prohibited" || attribute("maxOccurs").value_or("") == "0";
    if (*kind == SchemaKind::Attribute && node.ref.local != 0) {
        // An array of rpc/encoded: <attribute ref="soapenc:arrayType" wsdl:arrayType="T[]"/>
        for (const Attribute& a : m_attributes) {
            if (a.local == "arrayType" && a.ns == Namespaces::wsdl) {
                std::string_view value = a.value;
                // Cuts the dimensions off: "tns:Item[]" and "tns:Item[][]" both give tns:Item.
                // Without a bracket the whole value stays.
                value = value.substr(0, value.find('['));
                node.type = resolve(value);
            }
        }
    }
    m_d.nodes.push_back(node);
    const int index = int(m_d.nodes.size()) - 1;
    // A top-level definition is entered in the symbols under its schema's target namespace, while
    // a nested node is linked into its parent's list of children.
    if (atSchema) {
        if (const auto symbol = globalSymbol(*kind); symbol && node.name != 0) {
            m_d.symbols.emplace(
                SymbolKey{*symbol, {m_d.schemas[std::size_t(schema)].targetNamespace, node.name}},
                index);
        }
    } else {
        // Children form a chain in document order. If node 4 has the children 5 and 8, with 6 and
        // 7 below 5, then node 4's firstChild is 5 and node 5's nextSibling is 8. The frame's
        // lastChild saves walking the chain for each new child.
        if (parent.lastChild < 0) {
            m_d.nodes[std::size_t(parent.index)].firstChild = index;
        } else {
            m_d.nodes[std::size_t(parent.lastChild)].nextSibling = index;
        }
        // Written before the push below, which may move the frames and leave parent dangling.
        parent.lastChild = index;
    }
    // A simple type's facets do not shape the sample.
    m_frames.push_back(
        {*kind == SchemaKind::SimpleType ? Context::Skip : Context::SchemaNode, index});
}

} // namespace

// Fills the description in place, so after a throw it still holds what was read up to the failure
// and should not be used as a result.
std::vector<DocumentReference> parseDocument(Description& description, QByteArrayView bytes,
                                             int document, bool root, int chameleonNamespace,
                                             const ParseWatch& watch)
{
    Parser parser(description, document, root, chameleonNamespace, watch);
    return parser.parse(bytes);
}

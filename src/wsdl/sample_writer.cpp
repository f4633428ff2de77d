#include "sample_writer.h"

#include "namespaces.h"
#include "sample_tree.h"
#include "wsdl_errors.h"

#include <QStringBuilder>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stands for a parameter until the request is written whole: no name or URI holds it.
constexpr QChar parameterMark = QChar(0x0001);
const QString soapEnvelope = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
const QString soap12Envelope = u"http://www.w3.org/2003/05/soap-envelope"_s;

QString envelopeOf(SoapVersion version)
{
    return version == SoapVersion::Soap12 ? soap12Envelope : soapEnvelope;
}

// Holds references into the Description, which must outlive it.
struct Operation {
    const Binding& binding;
    const BindingOperation& bound;
    const AbstractOperation& abstract;
    bool rpc;
};

Operation operationOf(const Description& d, const ListedOperation& listed)
{
    const Binding& binding = d.bindings[std::size_t(listed.binding)];
    const BindingOperation& bound = binding.operations[std::size_t(listed.operation)];
    // Negative indexes mean that the listing found no match; they are refused before they are used
    // as subscripts.
    if (listed.portType < 0) {
        throw Failure{WsdlError::Undefined,
                      u"The port type %1 is not defined"_s.arg(d.nameText(binding.type))};
    }
    if (listed.abstractOperation < 0) {
        throw Failure{WsdlError::Undefined,
                      u"The operation %1 of the port type %2 is not defined"_s.arg(
                          d.strings.text(bound.name), d.nameText(binding.type))};
    }
    const AbstractOperation& abstract =
        d.portTypes[std::size_t(listed.portType)].operations[std::size_t(listed.abstractOperation)];
    // The operation's own style wins over the binding's, and anything other than "rpc" is handled
    // as document style.
    const int style = bound.style != 0 ? bound.style : binding.style;
    return {binding, bound, abstract, d.strings.utf8(style) == "rpc"};
}

const Message* messageOf(const Description& d, QualifiedName name)
{
    if (name.isNull()) {
        return nullptr; // a one-way operation has no output
    }
    const int index = d.lookup(Symbol::Message, name);
    if (index < 0) {
        throw Failure{WsdlError::Undefined,
                      u"The message %1 is not defined"_s.arg(d.nameText(name))};
    }
    return &d.messages[std::size_t(index)];
}

void addPart(SampleTree& tree, const MessagePart& part, int parent)
{
    // A part given by element brings that element's own name and namespace; one given by type
    // becomes an unqualified element named after the part.
    if (!part.element.isNull()) {
        tree.addGlobalElement(part.element, parent);
    } else {
        tree.addTypedElement(part.name, 0, part.type, parent);
    }
}

bool contains(const std::vector<int>& names, int name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether a part of the message goes into the Body: those parts= names, else all the parts
// that a soap:header or a MIME part does not carry.
bool inBody(const BodyUse& use, const Message& message, const MessagePart& part)
{
    if (use.partsGiven) {
        return contains(use.parts, part.name);
    }
    const bool inHeader =
        std::any_of(use.headers.begin(), use.headers.end(), [&](const HeaderPart& h) {
            return h.message == message.name && h.part == part.name;
        });
    return !inHeader && !contains(use.attachments, part.name);
}

// The body's content of one direction of the operation.
void addBody(const Description& d, SampleTree& tree, const Operation& operation, const BodyUse& use,
             const Message* message, bool response)
{
    int parent = -1;
    if (operation.rpc) {
        const int ns = use.ns != 0 ? use.ns : operation.binding.name.ns;
        const QString name =
            d.strings.text(operation.bound.name) + (response ? u"Response"_s : QString());
        const int nameId = d.strings.find(name.toStdString());
        // A response wrapper whose name the documents never spell is left out: only its
        // leaves matter.
        if (nameId >= 0) {
            parent = tree.addElement(nameId, ns, -1);
        }
        if (use.encoded && parent >= 0) {
            tree.addFixedAttribute(
                parent, d.strings.find("encodingStyle"),
                d.strings.find(envelopeOf(operation.binding.version).toStdString()),
                d.strings.find(Namespaces::soapEncoding));
        }
    }
    if (message == nullptr) {
        return;
    }
    for (const MessagePart& part : message->parts) {
        if (inBody(use, *message, part)) {
            addPart(tree, part, parent);
        }
    }
}

void addHeaders(const Description& d, SampleTree& tree, const BodyUse& use)
{
    for (const HeaderPart& header : use.headers) {
        // Must come before messageOf(), which returns null for such a name, and the result is
        // dereferenced below.
        if (header.message.isNull()) {
            throw Failure{WsdlError::Undefined, u"A soap:header names no message"_s};
        }
        const Message* message = messageOf(d, header.message);
        const auto part = std::find_if(message->parts.begin(), message->parts.end(),
                                       [&](const MessagePart& p) { return p.name == header.part; });
        if (part == message->parts.end()) {
            throw Failure{WsdlError::Undefined,
                          u"The part %1 of the message %2 is not defined"_s.arg(
                              d.strings.text(header.part), d.nameText(header.message))};
        }
        // Each header part is a top element of its own, with no wrapper even in rpc style.
        addPart(tree, *part, -1);
    }
}

QString escaped(const QString& text)
{
    // Also escapes double quotes, which the attribute values written here are enclosed in.
    return text.toHtmlEscaped();
}

// Writes the elements as XML, indented two blanks a level. An element takes the default
// namespace where it can, a prefix where its children are unqualified; qualified attributes
// take a prefix.
class Writer {
public:
    Writer(const Description& d, const SampleTree& tree, const QString& envelope)
        : m_d(d),
          m_tree(tree), m_scope{
                            {u"xsi"_s, d.strings.find("http://www.w3.org/2001/XMLSchema-instance")},
                            {u"xsd"_s, d.strings.find(Namespaces::schema)},
                            {u"soap"_s, d.strings.find(envelope.toStdString())}}
    {
    }

    QString out;

    // Appends to out, so text placed there beforehand stays in front.
    void elements(const std::vector<int>& tops, int indent)
    {
        for (int top : tops) {
            element(top, indent);
        }
    }

private:
    struct Binding {
        QString prefix; // empty: the default namespace
        int ns;
    };

    QString prefixFor(int ns) const
    {
        // Searches from the innermost binding outwards and passes over default namespaces, which
        // have no prefix to give. An empty result means that the caller has to declare one.
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
            if (!it->prefix.isEmpty() && it->ns == ns) {
                // Only when no nearer binding of the same prefix hides it.
                for (auto nearer = m_scope.rbegin(); nearer != it; ++nearer) {
                    if (nearer->prefix == it->prefix) {
                        return {};
                    }
                }
                return it->prefix;
            }
        }
        return {};
    }

    int defaultNamespace() const
    {
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
            if (it->prefix.isEmpty()) {
                return it->ns;
            }
        }
        return 0;
    }

    // The counter is not reset when an element ends, so within one writer q1, q2 and so on never
    // get a second meaning.
    QString newPrefix() { return u"q"_s + QString::number(++m_prefixes); }

    void element(int index, int indent)
    {
        const SampleElement& e = m_tree.elements()[std::size_t(index)];
        const std::size_t scope = m_scope.size();
        QString declarations;
        QString prefix;
        // An element already in the default namespace needs neither a prefix nor a declaration.
        if (e.ns != defaultNamespace()) {
            prefix = e.ns == 0 ? QString() : prefixFor(e.ns);
            if (prefix.isEmpty()) {
                bool unqualifiedChild = false;
                for (int c = e.firstChild; c >= 0;
                     c = m_tree.elements()[std::size_t(c)].nextSibling) {
                    unqualifiedChild =
                        unqualifiedChild || m_tree.elements()[std::size_t(c)].ns == 0;
                }
                // A default declaration here would also cover the unqualified children, and each
                // would have to undo it. With a prefix, an rpc wrapper Add with a part a becomes
                // q1:Add around a plain a. Only direct children are looked at.
                if (e.ns != 0 && unqualifiedChild) {
                    prefix = newPrefix();
                    m_scope.push_back({prefix, e.ns});
                    declarations +=
                        u" xmlns:"_s + prefix + u"=\""_s + escaped(m_d.strings.text(e.ns)) + u'"';
                } else {
                    // Also the way for an element without a namespace inside a default one: the
                    // new binding replaces the default for it and what it contains.
                    m_scope.push_back({QString(), e.ns});
                    declarations += u" xmlns=\""_s + escaped(m_d.strings.text(e.ns)) + u'"';
                }
            }
        }
        const QString name =
            prefix.isEmpty() ? m_d.strings.text(e.name) : prefix + u':' + m_d.strings.text(e.name);
        QString attributes;
        for (int a = e.firstAttribute; a >= 0; a = m_tree.attributes()[std::size_t(a)].next) {
            const SampleAttribute& attribute = m_tree.attributes()[std::size_t(a)];
            QString attributeName = m_d.strings.text(attribute.name);
            if (attribute.ns != 0) {
                // The default namespace does not apply to attributes, so a qualified one needs a
                // prefix even where its element has none.
                QString attributePrefix = prefixFor(attribute.ns);
                if (attributePrefix.isEmpty()) {
                    attributePrefix = newPrefix();
                    // Bound on the element itself, so its children can use the prefix as well.
                    m_scope.push_back({attributePrefix, attribute.ns});
                    declarations += u" xmlns:"_s + attributePrefix + u"=\""_s +
                                    escaped(m_d.strings.text(attribute.ns)) + u'"';
                }
                attributeName = attributePrefix + u':' + attributeName;
            }
            const QString value = attribute.value < 0 ? QString(parameterMark)
                                                      : escaped(m_d.strings.text(attribute.value));
            attributes += u' ' + attributeName + u"=\""_s + value + u'"';
        }
        const QString blanks(indent, u' ');
        // The start tag is put together only now, because the attributes above may have added
        // declarations.
        out += blanks % u'<' % name % declarations % attributes;
        // Children go before the leaf flag: an element that has both is written with its children
        // and no parameter.
        if (e.firstChild >= 0) {
            out += u">\r\n"_s;
            for (int c = e.firstChild; c >= 0; c = m_tree.elements()[std::size_t(c)].nextSibling) {
                element(c, indent + 2);
            }
            out += blanks % u"</"_s % name % u">\r\n"_s;
        } else if (e.leaf) {
            // Start tag, mark and end tag share a line, since a line break or indent would become
            // part of the value.
            out += u'>' % QString(parameterMark) % u"</"_s % name % u">\r\n"_s;
        } else {
            out += u" />\r\n"_s;
        }
        // Drops the bindings made here, so that the next sibling does not use a prefix declared
        // out of its reach.
        m_scope.resize(scope);
    }

    const Description& m_d;
    const SampleTree& m_tree;
    std::vector<Binding> m_scope;
    int m_prefixes = 0;
};

QString fieldsOf(const Description& d, const SampleTree& tree)
{
    QStringList fields;
    for (const SampleElement& e : tree.elements()) {
        // A leaf that was also given child elements is no field, in line with how Writer treats
        // it.
        if (!e.leaf || e.firstChild >= 0) {
            continue;
        }
        QString field = d.strings.text(e.name);
        if (e.ns != 0) {
            // The prefix is the one the description has for the namespace, not one made up by
            // Writer; without one the bare name is used. A leaf Id under prefix tns and an
            // unqualified Name give "tns:Id,Name".
            const auto prefix = d.prefixes.find(e.ns);
            if (prefix != d.prefixes.end()) {
                field = d.strings.text(prefix->second) + u':' + field;
            }
        }
        fields.append(field);
    }
    return fields.join(u',');
}

// The WS-Addressing headers of WCF's own client, each line indented four blanks.
QString addressingHeaders(const ListedOperation& listed)
{
    const bool submission = listed.asks.addressing == Addressing::Submission;
    const QString anonymous =
        submission ? u"http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"_s
                   : u"http://www.w3.org/2005/08/addressing/anonymous"_s;
    const QString messageId = u"urn:uuid:"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return u"    <wsa:Action soap:mustUnderstand=\"1\">"_s % escaped(listed.wsaAction) %
           u"</wsa:Action>\r\n"
           "    <wsa:MessageID>"_s %
           messageId %
           u"</wsa:MessageID>\r\n"
           "    <wsa:ReplyTo>\r\n"
           "      <wsa:Address>"_s %
           anonymous %
           u"</wsa:Address>\r\n"
           "    </wsa:ReplyTo>\r\n"
           "    <wsa:To soap:mustUnderstand=\"1\">"_s %
           escaped(listed.address) % u"</wsa:To>\r\n"_s;
}

} // namespace

OperationSample writeSample(const Description& d, int listedOperation)
{
    const ListedOperation& listed = d.operations[listedOperation];
    const Operation operation = operationOf(d, listed);
    const Message* input = messageOf(d, operation.abstract.input);
    const Message* output = messageOf(d, operation.abstract.output);

    SampleTree headers(d);
    addHeaders(d, headers, operation.bound.input);
    SampleTree body(d);
    addBody(d, body, operation, operation.bound.input, input, false);
    SampleTree response(d);
    addBody(d, response, operation, operation.bound.output, output, true);

    const QString envelope = envelopeOf(operation.binding.version);
    const bool addressing = listed.asks.addressing != Addressing::None;
    Writer writer(d, body, envelope);
    QString& out = writer.out;
    out = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
          "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:soap=\""_s %
          envelope % u'"';
    if (addressing) {
        out += listed.asks.addressing == Addressing::Submission
                   ? u" xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""_s
                   : u" xmlns:wsa=\"http://www.w3.org/2005/08/addressing\""_s;
    }
    out += u">\r\n"_s;
    if (addressing || !headers.tops().empty()) {
        Writer headerWriter(d, headers, envelope);
        headerWriter.elements(headers.tops(), 4);
        out += u"  <soap:Header>\r\n"_s + (addressing ? addressingHeaders(listed) : QString()) +
               headerWriter.out + u"  </soap:Header>\r\n"_s;
    }
    out += u"  <soap:Body>\r\n"_s;
    writer.elements(body.tops(), 4);
    out += u"  </soap:Body>\r\n</soap:Envelope>"_s;

    OperationSample sample;
    sample.url = listed.address;
    sample.soapAction = listed.soapAction;
    sample.parameters = int(out.count(parameterMark));
    // The numbering of the press finds "string" anywhere, also inside a longer word.
    sample.stringInputs = !out.contains(u"string"_s);
    QString request;
    request.reserve(out.size() + sample.parameters * 12);
    int number = 0;
    for (const QChar c : std::as_const(out)) {
        if (c != parameterMark) {
            request += c;
        } else if (sample.stringInputs) {
            request += u"string"_s;
        } else {
            request += u"@Parametro"_s + QString::number(++number);
        }
    }
    sample.request = request;
    sample.fields = fieldsOf(d, response);
    sample.cut = headers.cut() || body.cut() || response.cut();
    if (input != nullptr) {
        for (const MessagePart& part : input->parts) {
            if (contains(operation.bound.input.attachments, part.name)) {
                sample.attachments.append(d.strings.text(part.name));
            }
        }
    }
    if (listed.asks.messageSecurity()) {
        sample.alsoAsksFor.append(u"message security"_s);
    }
    if (listed.asks.reliableMessaging) {
        sample.alsoAsksFor.append(u"reliable messaging"_s);
    }
    return sample;
}

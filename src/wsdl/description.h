#pragma once

#include "string_pool.h"

#include <soap/soap_version.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The parts of a schema that shape a sample, as a compact tree of nodes.
enum class SchemaKind : std::uint8_t {
    Element,
    Attribute,
    ComplexType,
    SimpleType,
    Sequence, // also all: both in order
    Choice,
    Group,
    AttributeGroup,
    Extension,
    Restriction,
    SimpleContent,
    ComplexContent,
};

enum class Form : std::uint8_t { Unset, Qualified, Unqualified };

struct SchemaNode {
    SchemaKind kind = SchemaKind::Element;
    Form form = Form::Unset;
    bool global = false;     // a child of xsd:schema
    bool required = false;   // attribute use="required"
    bool prohibited = false; // maxOccurs="0" or use="prohibited"
    int name = 0;
    QualifiedName ref;  // ref=
    QualifiedName type; // type=, or base= of an extension or restriction
    int schema = 0;     // index into Description::schemas
    int firstChild = -1;
    int nextSibling = -1;
};

struct SchemaInfo {
    int targetNamespace = 0;
    bool elementsQualified = false;
    bool attributesQualified = false;
};

// What a global name refers to: the schemas' symbol spaces and the WSDL's.
enum class Symbol : std::uint8_t {
    Element,
    Type,
    Attribute,
    Group,
    AttributeGroup,
    Message,
    PortType,
    Binding,
};

struct SymbolKey {
    Symbol symbol;
    QualifiedName name;
    bool operator==(const SymbolKey&) const = default;
};

struct SymbolKeyHash {
    std::size_t operator()(const SymbolKey& key) const
    {
        return std::hash<std::uint64_t>{}((std::uint64_t(std::uint32_t(key.name.ns)) << 35) ^
                                          (std::uint64_t(std::uint32_t(key.name.local)) << 3) ^
                                          std::uint64_t(key.symbol));
    }
};

struct MessagePart {
    int name = 0;
    QualifiedName element;
    QualifiedName type;
};

struct Message {
    QualifiedName name;
    std::vector<MessagePart> parts;
};

struct AbstractOperation {
    int name = 0;
    int inputName = 0;
    int inputAction = 0; // the input's wsaw:Action or wsam:Action
    QualifiedName input;
    QualifiedName output;
};

struct PortType {
    QualifiedName name;
    std::vector<AbstractOperation> operations;
};

// Which WS-Addressing a binding asks for: the 1.0 recommendation's, or the 2004/08
// submission's.
enum class Addressing : std::uint8_t { None, W3c, Submission };

// What the policy assertions of a binding or a port ask for, as far as a sample and the
// window's note need it.
struct PolicyAsks {
    Addressing addressing = Addressing::None;
    bool messageBinding = false;    // a symmetric or asymmetric security binding
    bool transportBinding = false;  // a transport security binding
    bool supportingTokens = false;  // tokens beside it, signed or endorsing
    bool reliableMessaging = false; // a WS-RM assertion

    void add(const PolicyAsks& other)
    {
        // The recommendation's addressing wins over the submission's.
        if (other.addressing == Addressing::W3c || addressing == Addressing::None) {
            addressing = other.addressing == Addressing::None ? addressing : other.addressing;
        }
        messageBinding = messageBinding || other.messageBinding;
        transportBinding = transportBinding || other.transportBinding;
        supportingTokens = supportingTokens || other.supportingTokens;
        reliableMessaging = reliableMessaging || other.reliableMessaging;
    }
    // Security in the message itself: a plain request lacks it.
    bool messageSecurity() const
    {
        return messageBinding || (transportBinding && supportingTokens);
    }
};

// A wsp:Policy: its id (wsu:Id, for a reference "#id"; 0 for an inline one) and what it asks.
struct Policy {
    int id = 0;
    PolicyAsks asks;
};

// Where a binding or a port takes its policies from: assertions written in it, inline
// policies (indices into Description::policies) and references (policy ids).
struct PolicyUse {
    PolicyAsks own;
    std::vector<int> inlinePolicies;
    std::vector<int> references;
};

struct HeaderPart {
    QualifiedName message;
    int part = 0;
    bool encoded = false;
};

struct BodyUse {
    bool encoded = false;
    bool partsGiven = false;
    std::vector<int> parts; // the parts= list
    int ns = 0;             // namespace= (rpc's wrapper)
    std::vector<HeaderPart> headers;
    std::vector<int> attachments; // the parts sent as MIME parts of their own
};

struct BindingOperation {
    int name = 0;
    int inputName = 0;
    bool hasSoapAction = false;
    int soapAction = 0;
    int style = 0; // "rpc", "document" or none (0): the binding's
    BodyUse input;
    BodyUse output;
};

struct Binding {
    QualifiedName name;
    QualifiedName type;
    SoapVersion version = SoapVersion::None;
    int style = 0;
    int transport = 0;
    std::vector<BindingOperation> operations;
    PolicyUse policies;
};

struct Port {
    int name = 0;
    QualifiedName binding;
    SoapVersion addressVersion = SoapVersion::None;
    int location = 0;
    int document = 0; // the document naming the port, for a relative location
    PolicyUse policies;
};

struct Service {
    QualifiedName name;
    std::vector<Port> ports;
};

// One operation as the window lists it: each of the SOAP 1.1 bindings, and each of the
// SOAP 1.2 ones that no SOAP 1.1 binding of the same port type offers.
struct ListedOperation {
    // name, " (port)" when several ports list operations, and " (SOAP 1.2)" over SOAP 1.2
    QString text;
    QString address;    // the port's location, resolved against its document's URL
    QString soapAction; // in double quotes, as the header carries it
    SoapVersion version = SoapVersion::Soap11;
    PolicyAsks asks;   // of its binding and its port
    QString wsaAction; // the wsa:Action its request carries, when it asks for addressing
    int binding = 0;
    int operation = 0; // index into the binding's operations
    int portType = -1;
    int abstractOperation = -1;
    // Why "Use" cannot write its sample (a definition it needs is missing); empty: it can.
    QString unusable;
};

// A read description: every document's model in one place, with one lookup table of the
// schemas' global names.
struct Description {
    StringPool strings;
    std::vector<SchemaNode> nodes;
    std::vector<SchemaInfo> schemas;
    std::unordered_map<SymbolKey, int, SymbolKeyHash> symbols;
    std::vector<Message> messages;
    std::vector<PortType> portTypes;
    std::vector<Binding> bindings;
    std::vector<Service> services;
    std::vector<Policy> policies;
    // The first prefix the documents bind to each namespace.
    std::unordered_map<int, int> prefixes;
    QList<QString> documentUrls;

    // The references written without a prefix, which are resolved by their local name alone
    // when the namespace rules find nothing.
    std::unordered_set<SymbolKey, SymbolKeyHash> unprefixed;
    // The names that were taken without their leading or trailing blanks.
    std::set<int> trimmedNames;

    QList<ListedOperation> operations;
    int listedPorts = 0; // the ports whose operations are listed
    // What the reading made of what it took leniently, for the status:
    // "resolved by name: ...", "names taken without their blanks: ...".
    QStringList notes;

    int lookup(Symbol symbol, QualifiedName name) const
    {
        const auto found = symbols.find({symbol, name});
        return found == symbols.end() ? -1 : found->second;
    }
    // "{namespace}local", or "local" without one.
    QString nameText(QualifiedName name) const;
};

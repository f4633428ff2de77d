/*
 * Builds WSDL texts for tests, has them read from a map in memory, and turns a SOAP request into
 * plain lines that can be compared. Small descriptions are nested: schema() and service() give
 * parts, and definitions() wraps them in a root that declares their prefixes. wcfWsHttp() gives a
 * whole document by itself, with the WcfPolicy texts as its assertions. read() then hands finished
 * documents over by URL. Arguments are pasted in without escaping, so each must already be valid
 * XML for its place.
 */
#pragma once

#include <soap/failure.h>

#include <QMap>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>

#include <wsdl/description_loader.h>

using namespace Qt::StringLiterals;

// Small descriptions written for the tests: a WSDL of the namespace urn:t (prefix tns) with
// the usual prefixes declared.
namespace WsdlFixtures {

// body becomes the content of the root element. extra lands inside the start tag, directly after
// the targetNamespace attribute, so it must begin with a blank, as in ' xmlns:x="urn:x"'.
inline QString definitions(const QString& body, const QString& extra = {})
{
    // The default namespace is that of WSDL, which is why the parts can write message or binding
    // without a prefix. One arg() call takes both texts, so a %1 inside body stays as it is;
    // chained calls would replace it.
    return u"<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
           "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:tns=\"urn:t\" targetNamespace=\"urn:t\"%1>%2</definitions>"_s.arg(extra, body);
}

// content uses the xsd prefix and so works only inside definitions(). Passing an empty attributes
// text leaves elementFormDefault out, and by the rules of XML Schema local elements are then
// unqualified.
inline QString schema(const QString& content,
                      const QString& attributes = u" elementFormDefault=\"qualified\""_s)
{
    return u"<types><xsd:schema targetNamespace=\"urn:t\"%1>%2</xsd:schema></types>"_s.arg(
        attributes, content);
}

// The defaults describe a document/literal operation whose messages have no parts. The members
// hold raw XML pieces or attribute values, and service() puts them in place.
struct Operation {
    QString name = u"Op"_s;
    QString inputParts;  // <part .../> of the input message
    QString outputParts; // of the output message
    QString style = u"document"_s;
    QString use = u"literal"_s;
    QString bodyExtra;  // attributes of the input's soap:body
    QString inputExtra; // more of the binding's input (soap:header)
    // The whole attribute with its leading blank, so that an empty text leaves it out altogether.
    // It does not follow name: an operation with another name still sends urn:t/Op unless this is
    // set too.
    QString action = u" soapAction=\"urn:t/Op\""_s;
};

// Messages, port type, a SOAP 1.1 binding and one port for the operation.
inline QString service(const Operation& op, const QString& address = u"http://h/svc"_s)
{
    // The name Op gives the messages OpRequest and OpResponse, while PT, B, S and P are fixed, so
    // two results in one document would declare those twice. use and bodyExtra go into the
    // soap:body of both the input and the output; inputExtra goes into the input alone.
    return u"<message name=\"%1Request\">%2</message>"
           "<message name=\"%1Response\">%3</message>"
           "<portType name=\"PT\"><operation name=\"%1\"><input message=\"tns:%1Request\"/>"
           "<output message=\"tns:%1Response\"/></operation></portType>"
           "<binding name=\"B\" type=\"tns:PT\">"
           "<soap:binding style=\"%4\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
           "<operation name=\"%1\"><soap:operation%8/>"
           "<input><soap:body use=\"%5\"%6/>%7</input>"
           "<output><soap:body use=\"%5\"%6/></output></operation></binding>"
           "<service name=\"S\"><port name=\"P\" binding=\"tns:B\">"
           "<soap:address location=\"%9\"/></port></service>"_s.arg(
               op.name, op.inputParts, op.outputParts, op.style, op.use, op.bodyExtra,
               op.inputExtra, op.action, address);
}

// A description in the shape WCF writes for a wsHttpBinding endpoint: the contract IService
// of http://tempuri.org/ with the operation Echo (wsaw:Action on its input unless action is
// empty), a SOAP 1.2 binding that references the policy holding assertions, and one port at
// address. soapAction is the binding operation's.
inline QString wcfWsHttp(const QString& assertions, const QString& address,
                         const QString& action = u"http://tempuri.org/IService/Echo"_s,
                         const QString& soapAction = u"http://tempuri.org/IService/Echo"_s)
{
    // Brings its own leading blank, since it follows directly on the element name wsdl:input. An
    // empty soapAction is treated differently: the attribute stays, with an empty value.
    const QString inputAction = action.isEmpty() ? QString() : u" wsaw:Action=\"%1\""_s.arg(action);
    // The assertions land together in one wsp:All, so they hold jointly as a single policy
    // alternative. The prefixes wsp, wsam and wsaw are declared at the root for them; an assertion
    // with another prefix must declare it itself. address is used twice, for soap12:address and
    // for the endpoint reference, so the two agree.
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<wsdl:definitions name=\"Service\" targetNamespace=\"http://tempuri.org/\" "
           "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap12=\"http://schemas.xmlsoap.org/wsdl/soap12/\" "
           "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-"
           "utility-1.0.xsd\" "
           "xmlns:wsp=\"http://schemas.xmlsoap.org/ws/2004/09/policy\" "
           "xmlns:wsam=\"http://www.w3.org/2007/05/addressing/metadata\" "
           "xmlns:wsaw=\"http://www.w3.org/2006/05/addressing/wsdl\" "
           "xmlns:wsa10=\"http://www.w3.org/2005/08/addressing\" "
           "xmlns:tns=\"http://tempuri.org/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<wsp:Policy wsu:Id=\"WSHttpBinding_IService_policy\"><wsp:ExactlyOne><wsp:All>"
           "%1</wsp:All></wsp:ExactlyOne></wsp:Policy>"
           "<wsdl:types><xsd:schema elementFormDefault=\"qualified\" "
           "targetNamespace=\"http://tempuri.org/\"><xsd:element name=\"Echo\"><xsd:complexType>"
           "<xsd:sequence><xsd:element minOccurs=\"0\" name=\"text\" nillable=\"true\" "
           "type=\"xsd:string\"/></xsd:sequence></xsd:complexType></xsd:element>"
           "<xsd:element name=\"EchoResponse\"><xsd:complexType><xsd:sequence>"
           "<xsd:element minOccurs=\"0\" name=\"EchoResult\" nillable=\"true\" "
           "type=\"xsd:string\"/></xsd:sequence></xsd:complexType></xsd:element>"
           "</xsd:schema></wsdl:types>"
           "<wsdl:message name=\"IService_Echo_InputMessage\"><wsdl:part name=\"parameters\" "
           "element=\"tns:Echo\"/></wsdl:message>"
           "<wsdl:message name=\"IService_Echo_OutputMessage\"><wsdl:part name=\"parameters\" "
           "element=\"tns:EchoResponse\"/></wsdl:message>"
           "<wsdl:portType name=\"IService\"><wsdl:operation name=\"Echo\">"
           "<wsdl:input%2 message=\"tns:IService_Echo_InputMessage\"/>"
           "<wsdl:output wsaw:Action=\"http://tempuri.org/IService/EchoResponse\" "
           "message=\"tns:IService_Echo_OutputMessage\"/></wsdl:operation></wsdl:portType>"
           "<wsdl:binding name=\"WSHttpBinding_IService\" type=\"tns:IService\">"
           "<wsp:PolicyReference URI=\"#WSHttpBinding_IService_policy\"/>"
           "<soap12:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
           "<wsdl:operation name=\"Echo\"><soap12:operation soapAction=\"%3\" "
           "style=\"document\"/><wsdl:input><soap12:body use=\"literal\"/></wsdl:input>"
           "<wsdl:output><soap12:body use=\"literal\"/></wsdl:output></wsdl:operation>"
           "</wsdl:binding>"
           "<wsdl:service name=\"Service\"><wsdl:port name=\"WSHttpBinding_IService\" "
           "binding=\"tns:WSHttpBinding_IService\"><soap12:address location=\"%4\"/>"
           "<wsa10:EndpointReference><wsa10:Address>%4</wsa10:Address>"
           "</wsa10:EndpointReference></wsdl:port></wsdl:service></wsdl:definitions>"_s.arg(
               assertions, inputAction, soapAction, address);
}

// WCF's policy assertions, by what they ask for.
namespace WcfPolicy {
// Shares its local name with submissionAddressing below; only the namespace tells the two apart.
inline const QString usingAddressing = u"<wsaw:UsingAddressing/>"_s;
// wsp:Optional makes the assertion one that a client may meet or leave, unlike usingAddressing,
// which carries no such mark.
inline const QString optionalAddressing =
    u"<wsam:Addressing wsp:Optional=\"true\"><wsp:Policy><wsam:AnonymousResponses/>"
    "</wsp:Policy></wsam:Addressing>"_s;
// Two assertions side by side, so each declares sp for itself. The messages are protected with
// keys from a secure conversation.
inline const QString symmetricBinding =
    u"<sp:SymmetricBinding xmlns:sp=\"http://schemas.xmlsoap.org/ws/2005/07/securitypolicy\">"
    "<wsp:Policy><sp:ProtectionToken><wsp:Policy><sp:SecureConversationToken/></wsp:Policy>"
    "</sp:ProtectionToken><sp:Layout><wsp:Policy><sp:Strict/></wsp:Policy></sp:Layout>"
    "</wsp:Policy></sp:SymmetricBinding>"
    "<sp:Wss11 xmlns:sp=\"http://schemas.xmlsoap.org/ws/2005/07/securitypolicy\"/>"_s;
// Protection comes from HTTPS alone, with no client certificate asked for.
inline const QString transportBinding =
    u"<sp:TransportBinding xmlns:sp=\"http://schemas.xmlsoap.org/ws/2005/07/securitypolicy\">"
    "<wsp:Policy><sp:TransportToken><wsp:Policy><sp:HttpsToken RequireClientCertificate="
    "\"false\"/></wsp:Policy></sp:TransportToken></wsp:Policy></sp:TransportBinding>"_s;
// Asks for a user name token and says nothing about a binding, so it can be joined to one of the
// bindings above.
inline const QString signedSupportingTokens =
    u"<sp:SignedSupportingTokens xmlns:sp=\"http://schemas.xmlsoap.org/ws/2005/07/"
    "securitypolicy\"><wsp:Policy><sp:UsernameToken/></wsp:Policy>"
    "</sp:SignedSupportingTokens>"_s;
// The timeout is in milliseconds: 600000 are ten minutes.
inline const QString reliableSession =
    u"<wsrm:RMAssertion xmlns:wsrm=\"http://schemas.xmlsoap.org/ws/2005/02/rm/policy\">"
    "<wsrm:InactivityTimeout Milliseconds=\"600000\"/></wsrm:RMAssertion>"_s;
inline const QString submissionAddressing =
    u"<wsap:UsingAddressing xmlns:wsap=\"http://schemas.xmlsoap.org/ws/2004/08/addressing/"
    "policy\"/>"_s;
} // namespace WcfPolicy

// Reads the documents, the first the root, each under its URL.
inline std::unique_ptr<Description> read(const QMap<QString, QString>& documents,
                                         const QString& root)
{
    return readDescription(QUrl(root), [&](const QUrl& url) {
        const auto found = documents.find(url.toString());
        if (found == documents.end()) {
            throw Failure{1106, url.toString() + u" cannot be read"_s};
        }
        return found->toUtf8();
    });
}

// The elements below soap:Header and soap:Body of a request as parsed: one line each,
// "{namespace}name", its attributes " @{namespace}name=value", "=text" for a text, indented
// two blanks a level, "Header:" before the header's. Empty if the request is not XML.
inline QString outline(const QString& request)
{
    // The reader resolves prefixes, so two requests that differ only in prefixes give the same
    // outline. Namespace declarations are not among the attributes and do not show.
    QXmlStreamReader xml(request);
    QString out;
    int depth = -3; // Envelope at -2, Header and Body at -1
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Counted before the tests below: Envelope takes -3 to -2, Header or Body to -1, and
            // their children to 0, the first level that is printed.
            ++depth;
            if (depth == -1 && xml.name() == u"Header"_s) {
                out += u"Header:\n"_s;
            }
            if (depth >= 0) {
                QString line = QString(depth * 2, u' ') + u'{' + xml.namespaceUri().toString() +
                               u'}' + xml.name().toString();
                // The attributes must be taken before the readNext below, which moves the reader
                // off the start tag. One without a namespace prints as @{}name=value.
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    line += u" @{"_s + a.namespaceUri().toString() + u'}' + a.name().toString() +
                            u'=' + a.value().toString();
                }
                out += line;
                // Looks one token ahead for the text, so <a>5</a> ends in =5. Only text directly
                // after the start tag is shown, and blanks used for layout are passed over.
                if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace()) {
                    out += u'=' + xml.text().toString();
                }
                out += u'\n';
                // For an empty element the look-ahead has already consumed the end tag. The loop
                // will not see it again, so the level is taken back here; otherwise the following
                // siblings would be indented too far.
                if (xml.tokenType() == QXmlStreamReader::EndElement) {
                    --depth;
                } else if (xml.tokenType() == QXmlStreamReader::StartElement) {
                    // readNext went one too far: take the child's start now.
                    return u"(mixed outline)"_s;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // An error discards the lines gathered so far. A well-formed request with no header and an
    // empty body gives an empty text as well.
    return xml.hasError() ? QString() : out;
}

} // namespace WsdlFixtures

#pragma once

#include <string_view>

// The namespaces a description's documents are read by.
namespace Namespaces {
inline constexpr std::string_view wsdl = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr std::string_view soap11 = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr std::string_view soap12 = "http://schemas.xmlsoap.org/wsdl/soap12/";
inline constexpr std::string_view schema = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view soapEncoding = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view xml = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view soap12Envelope = "http://www.w3.org/2003/05/soap-envelope";
// SOAP with attachments: a binding's input or output as a MIME multipart.
inline constexpr std::string_view mime = "http://schemas.xmlsoap.org/wsdl/mime/";

// WS-Policy (1.2 and 1.5), and the utility namespace of a policy's wsu:Id.
inline constexpr std::string_view policy12 = "http://schemas.xmlsoap.org/ws/2004/09/policy";
inline constexpr std::string_view policy15 = "http://www.w3.org/ns/ws-policy";
inline constexpr std::string_view wssUtility =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
// WS-Addressing 1.0's WSDL binding (wsaw) and metadata (wsam), and the 2004/08 submission's
// own namespace and its policy assertion's.
inline constexpr std::string_view addressingWsdl = "http://www.w3.org/2006/05/addressing/wsdl";
inline constexpr std::string_view addressingMetadata =
    "http://www.w3.org/2007/05/addressing/metadata";
inline constexpr std::string_view addressingSubmission =
    "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr std::string_view addressingSubmissionPolicy =
    "http://schemas.xmlsoap.org/ws/2004/08/addressing/policy";
// WS-SecurityPolicy 1.1, 1.2 and 1.3's drafts; WS-ReliableMessaging's policies.
inline constexpr std::string_view securityPolicy11 =
    "http://schemas.xmlsoap.org/ws/2005/07/securitypolicy";
inline constexpr std::string_view securityPolicy12 =
    "http://docs.oasis-open.org/ws-sx/ws-securitypolicy/200702";
inline constexpr std::string_view securityPolicy13 =
    "http://docs.oasis-open.org/ws-sx/ws-securitypolicy/200802";
inline constexpr std::string_view reliablePolicy10 =
    "http://schemas.xmlsoap.org/ws/2005/02/rm/policy";
inline constexpr std::string_view reliablePolicy11 =
    "http://docs.oasis-open.org/ws-rx/wsrmp/200702";

inline bool isPolicy(std::string_view ns)
{
    return ns == policy12 || ns == policy15;
}

// The transports of a SOAP binding over HTTP: SOAP 1.1's (also the one WSDLs of SOAP 1.2 name
// most) and SOAP 1.2's own. A binding naming none is taken as HTTP.
inline bool isHttpTransport(std::string_view transport)
{
    while (transport.ends_with('/')) {
        transport.remove_suffix(1);
    }
    return transport.empty() || transport == "http://schemas.xmlsoap.org/soap/http" ||
           transport == "http://www.w3.org/2003/05/soap/bindings/HTTP";
}

// The schema's namespace, and those of its drafts that old descriptions still use.
inline bool isSchema(std::string_view ns)
{
    return ns == schema || ns == "http://www.w3.org/2000/10/XMLSchema" ||
           ns == "http://www.w3.org/1999/XMLSchema";
}
} // namespace Namespaces

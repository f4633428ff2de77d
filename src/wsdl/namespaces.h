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

// The schema's namespace, and those of its drafts that old descriptions still use.
inline bool isSchema(std::string_view ns)
{
    return ns == schema || ns == "http://www.w3.org/2000/10/XMLSchema" ||
           ns == "http://www.w3.org/1999/XMLSchema";
}
} // namespace Namespaces

#pragma once

#include <QStringView>

#include <cstdint>

// Which SOAP an envelope or a WSDL binding speaks; None: neither.
enum class SoapVersion : std::uint8_t { None, Soap11, Soap12 };

namespace SoapEnvelope {
inline constexpr QStringView soap11Namespace = u"http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr QStringView soap12Namespace = u"http://www.w3.org/2003/05/soap-envelope";

// The version a request's root element namespace asks for: SOAP 1.2 for its namespace, and
// SOAP 1.1 for any other (the form every request took before SOAP 1.2 was sent).
inline SoapVersion versionOf(QStringView rootNamespace)
{
    return rootNamespace == soap12Namespace ? SoapVersion::Soap12 : SoapVersion::Soap11;
}
} // namespace SoapEnvelope

#pragma once

#include <soap/failure.h>

#include <QString>

// The reading's own failure codes, apart from the exchange's (1001..) and from HTTP's and
// libcurl's. Each is shown as "Error: <code> - <description>".
namespace WsdlError {
inline constexpr int Unreachable = 1101;
inline constexpr int HttpError = 1102;
inline constexpr int NotXml = 1103;
inline constexpr int NotWsdl = 1104;
inline constexpr int NoSoapBinding = 1105;
inline constexpr int CannotRead = 1106;
inline constexpr int TooManyDocuments = 1107;
inline constexpr int TooLarge = 1108;
inline constexpr int Undefined = 1109;
inline constexpr int Cancelled = 1110;
inline constexpr int InvalidName = 1111;
inline constexpr int TotalBoundReached = 1112;
inline constexpr int NotHttp = 1113;

// The most documents and bytes one reading takes.
inline constexpr int maxDocuments = 100;
inline constexpr qint64 maxBytes = qint64(256) * 1024 * 1024;
} // namespace WsdlError

#pragma once

#include "soap_version.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// The body of a SOAP request as it goes out.
namespace RequestBody {

// Where parsing of a request begins: at its XML declaration, past the blanks before it.
QStringView documentText(const QString& request);

// request parsed and serialized again. Throws a Failure when it cannot be sent (not
// well-formed, or holding a lone surrogate). When version is given, it receives the SOAP
// version the root element's namespace asks for.
QByteArray of(const QString& request, SoapVersion* version = nullptr);

} // namespace RequestBody

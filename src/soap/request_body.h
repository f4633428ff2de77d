#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The body of a SOAP request as it goes out.
namespace RequestBody {

// Where parsing of a request begins: at its XML declaration, past the blanks before it.
QStringView documentText(const QString& request);

// request parsed and serialized again. Throws a Failure when it cannot be sent (not
// well-formed, or holding a lone surrogate).
QByteArray of(const QString& request);

} // namespace RequestBody

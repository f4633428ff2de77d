#pragma once

#include <QString>
#include <QStringView>

#include <optional>

struct SoapFault {
    QString code;
    QString string;
};

// The faultcode and faultstring of a SOAP 1.1 Fault in the body, or of a SOAP 1.2 one its
// Code/Value as written, "/" and the Subcode/Value when there is one, and its first
// Reason/Text; read from the body's first 64 Ki units (a fault is small; a large answer is no
// fault). A text that those units cut gives its first 200 characters, as written.
std::optional<SoapFault> soapFault(QStringView response);

#pragma once

#include "soap_version.h"

#include <QList>
#include <QString>

#include <utility>

// The HTTP headers of a SOAP request whose Soap Action box holds action. SOAP 1.1:
// "Content-Type: text/xml; charset=utf-8" and "SOAPAction" with the box's text as it is.
// SOAP 1.2: "Content-Type: application/soap+xml; charset=utf-8; action=..." with the action
// as an HTTP quoted string (one pair of surrounding quotes taken off), no action parameter
// when that leaves nothing, and no SOAPAction header.
QList<std::pair<QString, QString>> soapRequestHeaders(SoapVersion version, const QString& action);

#pragma once

#include "exchange_types.h"
#include "failure.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// What the exchange checks before it sends, and the failures of an idle exchange. The texts of
// the program's own failures are in one table (failure.h).

// libcurl's bound on the lines of a response's head; the trailer lines after a chunked body
// escape it, so the exchange holds them to the same bound.
inline constexpr qint64 maxResponseHeadBytes = 300 * 1024;

// Throws a Failure naming what cannot go out: a method other than GET and POST, a control
// character, a lone surrogate, a scheme other than http and https, a head past
// maxRequestHeadBytes.
void checkRequest(const ExchangeRequest& request);

// The header as libcurl takes it: "Name: value", or "Name;" for an empty value.
QByteArray headerLine(const QString& name, const QString& value);

// text with the password of every URL in it shown as "***" ("http://alice:***@host/").
QString withoutPasswords(const QString& text);

// Nothing moved for the idle bound: what arrived, or what of the request went out.
Failure idleFailure(qint64 received, qint64 sent, qint64 toSend, std::chrono::milliseconds idle);

// Whether a failed exchange is a TLS handshake the user may let through. A missing client
// certificate (the server asked for one, none was given) ends the handshake under TLS 1.2;
// under TLS 1.3 the server's alert may come after the request was sent, or the connection
// just ends.
TlsRefusal tlsRefusal(int curlResult, bool clientCertificateAsked);

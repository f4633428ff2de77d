#pragma once

#include "auth_challenge.h"
#include "credentials.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct ExchangeRequest {
    QByteArray method;                          // "GET" or "POST"
    QString url;                                // http:// or https:// only
    QList<std::pair<QString, QString>> headers; // name, value
    QByteArray body;                            // POST only
    // Sent with exactly that scheme; the service's are left out when the URL holds a user,
    // whose credentials come first. libcurl keeps them to the host and port of the URL: a
    // redirect elsewhere goes without them.
    std::optional<Credentials> serviceLogin = std::nullopt;
    // For the proxy that libcurl takes from http_proxy / https_proxy.
    std::optional<Credentials> proxyLogin = std::nullopt;
};

struct ExchangeResponse {
    int status = 0;         // the HTTP status of the final response (after redirects)
    QByteArray statusLine;  // e.g. "HTTP/1.1 500 Internal Server Error", trimmed
    QByteArray contentType; // the final response's Content-Type value
    QByteArray body;        // the body as it arrived, decompressed (empty unless kept)
    qint64 bodyBytes = 0;   // the body's size, also when it was not kept
    // The final response's WWW-Authenticate and Proxy-Authenticate fields.
    AuthChallenge serviceChallenge;
    AuthChallenge proxyChallenge;
};

// The most that the request line and headers together may take: libcurl builds them in a
// buffer of 1 MiB.
inline constexpr qsizetype maxRequestHeadBytes = 1024 * 1024 - 8 * 1024;

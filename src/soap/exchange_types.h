#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

struct ExchangeRequest {
    QByteArray method;                          // "GET" or "POST"
    QString url;                                // http:// or https:// only
    QList<std::pair<QString, QString>> headers; // name, value
    QByteArray body;                            // POST only
};

struct ExchangeResponse {
    int status = 0;         // the HTTP status of the final response (after redirects)
    QByteArray statusLine;  // e.g. "HTTP/1.1 500 Internal Server Error", trimmed
    QByteArray contentType; // the final response's Content-Type value
    QByteArray body;        // the body as it arrived, decompressed (empty unless kept)
    qint64 bodyBytes = 0;   // the body's size, also when it was not kept
};

// The most that the request line and headers together may take: libcurl builds them in a
// buffer of 1 MiB.
inline constexpr qsizetype maxRequestHeadBytes = 1024 * 1024 - 8 * 1024;

#pragma once

#include "failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

// Bounds of one exchange. Users get the defaults; tests may shorten them.
struct HttpBounds {
    std::chrono::milliseconds connect{std::chrono::seconds(60)};
    std::chrono::milliseconds idle{std::chrono::seconds(120)};
    qint64 maxBodyBytes = qint64(256) * 1024 * 1024;
    int maxRedirects = 10;
    // A file of trusted certificate authorities in place of the system's store (tests only).
    QString caFile;
};

// The HTTP request of the exchange, over libcurl. Every failure throws a Failure.
class HttpRequest {
public:
    explicit HttpRequest(HttpBounds bounds = {});

    // Only "POST" and synchronous requests are made; only http and https addresses are opened.
    void open(const QString& method, const QString& url, bool async);
    void setRequestHeader(const QString& name, const QString& value);

    // Sends body and returns when the whole response has arrived. Qt's events keep being
    // processed meanwhile, so windows repaint, but user input is discarded.
    void send(const QByteArray& body);

    QString responseText() const;
    int status() const { return m_status; }

private:
    HttpBounds m_bounds;
    QByteArray m_method;
    QByteArray m_url;
    QList<QByteArray> m_headers;
    QByteArray m_responseBody;
    QByteArray m_contentType;
    int m_status = 0;
};

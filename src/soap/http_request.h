#pragma once

#include "failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

class Cancellation;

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
    explicit HttpRequest(HttpBounds bounds = {}, Cancellation* cancel = nullptr);

    // Only "POST" and synchronous requests are made; only http and https addresses are opened.
    void open(const QString& method, const QString& url, bool async);
    void setRequestHeader(const QString& name, const QString& value);

    // Sends body and returns when the whole response has arrived. Qt's events keep being
    // processed meanwhile, so windows repaint, but user input is discarded; Escape cancels.
    void send(const QByteArray& body);

    QString responseText() const;

    // The most that the request line and headers together may take: libcurl builds them in a
    // buffer of 1 MiB.
    static constexpr qsizetype maxHeadBytes = 1024 * 1024 - 8 * 1024;

private:
    HttpBounds m_bounds;
    Cancellation* m_cancel;
    QByteArray m_method;
    QByteArray m_url;
    QList<QByteArray> m_headers;
    QByteArray m_responseBody;
    QByteArray m_contentType;
};

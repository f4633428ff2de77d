#pragma once

#include "raw_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>

// An HTTP server on 127.0.0.1 over RawServer (a thread of its own): it records every request
// it receives and answers each path with the handler a case gives it. Handlers run in the
// server's thread.
class LoopbackServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray version;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The value of the first header of that name (letter case ignored), or a null array.
        QByteArray header(QByteArrayView name) const;
        int headerCount(QByteArrayView name) const;
    };
    using Handler = std::function<void(const Request&, RawConnection&)>;

    LoopbackServer();

    // Before the first request to the path.
    void handle(const QByteArray& path, Handler handler);
    QString url(const QString& path) const { return m_server.url(path); }
    quint16 port() const { return m_server.port(); }
    // The requests so far, in order.
    QList<Request> requests() const;

    // A whole HTTP/1.1 response with Content-Length and "Connection: close".
    static QByteArray response(int status, QByteArrayView body,
                               QByteArrayView contentType = "text/xml; charset=utf-8",
                               QByteArrayView extraHeaders = {});
    // A handler that writes bytes and closes the connection.
    static Handler reply(QByteArray bytes);
    // A handler that answers nothing and holds the connection until the client closes it.
    static Handler silent();

private:
    void serve(RawConnection& connection);

    mutable std::mutex m_mutex;
    QHash<QByteArray, Handler> m_handlers;
    QList<Request> m_requests;
    // Last, so that its thread stops before what it touches goes.
    RawServer m_server;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <utility>

class QTcpSocket;

// An HTTP server on 127.0.0.1 that lives in the test's own thread: it is served while the
// exchange under test processes events. It records every request it receives and answers
// each path with the handler a case gives it.
class LoopbackServer : public QObject {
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
    using Handler = std::function<void(const Request&, QTcpSocket*)>;

    LoopbackServer();

    void handle(const QByteArray& path, Handler handler);
    QString url(const QString& path) const;
    quint16 port() const { return m_server.serverPort(); }
    const QList<Request>& requests() const { return m_requests; }

    // A whole HTTP/1.1 response with Content-Length and "Connection: close".
    static QByteArray response(int status, QByteArrayView body,
                               QByteArrayView contentType = "text/xml; charset=utf-8",
                               QByteArrayView extraHeaders = {});
    // A handler that writes bytes and closes the connection.
    static Handler reply(QByteArray bytes);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);

    QHash<QByteArray, Handler> m_handlers;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Last, so that it and its sockets go first, while what their signals touch still exists.
    QTcpServer m_server;
};

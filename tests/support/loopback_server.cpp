#include "loopback_server.h"

#include "raw_server.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

QByteArray LoopbackServer::Request::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

int LoopbackServer::Request::headerCount(QByteArrayView name) const
{
    int count = 0;
    for (const auto& header : headers) {
        count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return count;
}

LoopbackServer::LoopbackServer()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("the loopback server cannot listen");
    }
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::onConnection);
}

void LoopbackServer::handle(const QByteArray& path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

QString LoopbackServer::url(const QString& path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(port()).arg(path);
}

QByteArray LoopbackServer::response(int status, QByteArrayView body, QByteArrayView contentType,
                                    QByteArrayView extraHeaders)
{
    return httpResponse(status, body, contentType, extraHeaders);
}

LoopbackServer::Handler LoopbackServer::reply(QByteArray bytes)
{
    return [bytes = std::move(bytes)](const Request&, QTcpSocket* socket) {
        socket->write(bytes);
        socket->disconnectFromHost();
    };
}

void LoopbackServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackServer::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.first(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    request.version = start.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.append({line.first(colon), line.sliced(colon + 1).trimmed()});
        }
    }
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (buffer.size() - headerEnd - 4 < length) {
        return; // the body is still on its way
    }
    request.body = buffer.sliced(headerEnd + 4, length);
    buffer.clear();
    m_requests.append(request);

    const QByteArray path = request.target.split('?').value(0);
    const auto handler = m_handlers.constFind(path);
    if (handler == m_handlers.constEnd()) {
        reply(response(404, "no handler for this path", "text/plain"))(request, socket);
        return;
    }
    (*handler)(request, socket);
}

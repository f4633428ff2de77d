/*
 * Turns the raw bytes that RawServer reads into recorded requests and picks the answer by path.
 * For each connection serve() parses the request, appends it to the record, looks up the handler
 * and runs it in the server's thread. The tests' threads register handlers and read the record at
 * the same time, so one mutex guards both containers.
 */
#include "loopback_server.h"

using namespace Qt::StringLiterals;

namespace {

LoopbackServer::Request parse(const QByteArray& bytes)
{
    LoopbackServer::Request request;
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    // Without a blank line headEnd is -1, the head is taken as empty, and method, target, version
    // and headers all stay empty.
    const QList<QByteArray> lines = bytes.first(qMax<qsizetype>(0, headEnd)).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    request.version = start.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, is dropped.
        if (colon > 0) {
            request.headers.append({line.first(colon), line.sliced(colon + 1).trimmed()});
        }
    }
    request.body = headEnd < 0 ? QByteArray() : bytes.sliced(headEnd + 4);
    return request;
}

} // namespace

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

// The server's thread may call serve() as soon as m_server is built, so the mutex and both
// containers have to be declared before it.
LoopbackServer::LoopbackServer()
    : m_server([this](RawConnection& connection) { serve(connection); })
{
}

void LoopbackServer::handle(const QByteArray& path, Handler handler)
{
    const std::lock_guard lock(m_mutex);
    m_handlers.insert(path, std::move(handler));
}

QList<LoopbackServer::Request> LoopbackServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray LoopbackServer::response(int status, QByteArrayView body, QByteArrayView contentType,
                                    QByteArrayView extraHeaders)
{
    return httpResponse(status, body, contentType, extraHeaders);
}

LoopbackServer::Handler LoopbackServer::reply(QByteArray bytes)
{
    return [bytes = std::move(bytes)](const Request&, RawConnection& connection) {
        connection.write(bytes);
    };
}

LoopbackServer::Handler LoopbackServer::silent()
{
    return [](const Request&, RawConnection& connection) { connection.waitForClose(); };
}

void LoopbackServer::serve(RawConnection& connection)
{
    const Request request = parse(connection.request());
    Handler handler;
    {
        // The lock covers only the record and a copy of the handler. Held during the handler, it
        // would block requests() for as long as silent() waits, and deadlock a handler that calls
        // requests() itself.
        const std::lock_guard lock(m_mutex);
        m_requests.append(request);
        // The query is not part of the key: "/a?x=1" finds the handler for "/a".
        handler = m_handlers.value(request.target.split('?').value(0));
    }
    if (!handler) {
        handler = reply(response(404, "no handler for this path", "text/plain"));
    }
    handler(request, connection);
}

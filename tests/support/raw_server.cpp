/*
 * Serves HTTP over plain sockets, one connection at a time, in a single background thread. serve()
 * accepts a client, reads its request unless the script does so itself, runs the script on a
 * RawConnection and then closes the socket. Waits go through waitFor() or short sleeps that look
 * at a shared stop flag, which the destructor sets before it joins the thread. A script that holds
 * its connection therefore keeps later clients waiting.
 */
#include "raw_server.h"

#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int tick = 50; // ms between looks at the stop flag

// Waits until fd is ready for events, looking at stopping every tick; false when stopping.
bool waitFor(int fd, short events, const std::atomic<bool>& stopping, int timeoutMs = -1)
{
    // Counts ticks, not clock time: a limit of 5000 allows 100 polls of 50 ms, and a poll cut
    // short by a signal counts as a whole one. A negative limit waits until the socket is ready or
    // the server stops.
    int waited = 0;
    while (!stopping.load()) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, tick);
        // A hang-up or socket error also counts as ready; the caller learns of it from its next
        // recv or send.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        waited += tick;
        if (timeoutMs >= 0 && waited >= timeoutMs) {
            return false;
        }
    }
    return false;
}

// Reads one request: the head, then as many bytes as its Content-Length says.
QByteArray readRequest(int fd, const std::atomic<bool>& stopping)
{
    QByteArray request;
    // Stays -1 until the blank line has come, because the total size is unknown before the head is
    // complete.
    qsizetype needed = -1;
    char buffer[16384];
    while (needed < 0 || request.size() < needed) {
        // The five seconds apply to each wait for more bytes, not to the whole request. On a
        // timeout or a close, whatever has arrived so far is returned, possibly nothing.
        if (!waitFor(fd, POLLIN, stopping, 5000)) {
            break;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, got);
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (needed < 0 && headEnd >= 0) {
            qsizetype length = 0;
            for (const QByteArray& line : request.first(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    // The prefix is 15 characters long, and trimming removes the space before the
                    // number and the CR after it. A value that is no number gives 0.
                    length = line.sliced(15).trimmed().toLongLong();
                }
            }
            // With the head ending at 100 and "Content-Length: 5", 109 bytes are needed: the head,
            // the four bytes of the blank line and the body. Without the header the request ends
            // at the blank line.
            needed = headEnd + 4 + length;
        }
    }
    return request;
}

} // namespace

QByteArray httpHead(QByteArrayView status, QByteArrayView headers)
{
    return "HTTP/1.1 " + status.toByteArray() + "\r\n" + headers.toByteArray() +
           "Connection: close\r\n\r\n";
}

QByteArray httpResponse(int status, QByteArrayView body, QByteArrayView contentType,
                        QByteArrayView extraHeaders)
{
    QByteArray headers;
    if (!contentType.isEmpty()) {
        headers += "Content-Type: " + contentType.toByteArray() + "\r\n";
    }
    headers += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    headers += extraHeaders.toByteArray();
    return httpHead(QByteArray::number(status) + " Status", headers) + body.toByteArray();
}

RawConnection::RawConnection(int socket, const std::atomic<bool>& stopping, QByteArray request)
    : m_socket(socket), m_stopping(stopping), m_request(std::move(request))
{
}

QByteArray RawConnection::target() const
{
    // "POST /a HTTP/1.1" gives "/a"; a request without a complete first line gives an empty
    // target.
    return m_request.first(qMax<qsizetype>(0, m_request.indexOf("\r\n"))).split(' ').value(1);
}

bool RawConnection::write(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        if (!waitFor(m_socket, POLLOUT, m_stopping)) {
            return false;
        }
        // MSG_NOSIGNAL makes a write to a closed connection fail with an error; otherwise SIGPIPE
        // would by default end the whole test process.
        const ssize_t sent = ::send(m_socket, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        // send may take only part of the bytes, so the loop goes on with the rest.
        bytes = bytes.sliced(sent);
    }
    return true;
}

bool RawConnection::pause(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        if (m_stopping.load()) {
            return false;
        }
        // Short sleeps let a long pause notice the stop flag within about 10 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_stopping.load();
}

void RawConnection::waitForClose()
{
    char buffer[4096];
    while (waitFor(m_socket, POLLIN, m_stopping)) {
        // Bytes that still arrive are read and thrown away; only the end of the stream or an error
        // ends the wait.
        if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}

QByteArray RawConnection::receive(qsizetype most)
{
    QByteArray bytes(most, Qt::Uninitialized);
    if (!waitFor(m_socket, POLLIN, m_stopping)) {
        return {};
    }
    const ssize_t got = ::recv(m_socket, bytes.data(), size_t(most), 0);
    bytes.resize(got > 0 ? qsizetype(got) : 0);
    return bytes;
}

void RawConnection::reset()
{
    // Lingering switched on with a time of zero makes close() send a reset and discard unsent
    // data. Nothing happens here yet: the reset goes out when serve() closes the socket after the
    // script returns.
    const linger abortive{1, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

RawServer::RawServer(Script script, Reading reading)
    : m_script(std::move(script)), m_reading(reading)
{
    // The port in the address stays 0, so the system picks a free one and getsockname() reads it
    // back.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        qFatal("the raw server cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, once the listener and port are set, since serve() uses the listener at once.
    m_thread = std::thread([this] { serve(); });
}

RawServer::~RawServer()
{
    // The order matters: the flag ends the thread's waits, the join waits for a running script,
    // and only then may the listener be closed, since the thread polls it until it ends.
    m_stopping.store(true);
    m_thread.join();
    ::close(m_listener);
}

QString RawServer::url(const QString& path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path);
}

void RawServer::serve()
{
    while (waitFor(m_listener, POLLIN, m_stopping)) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        QByteArray request =
            m_reading == Reading::Request ? readRequest(socket, m_stopping) : QByteArray();
        // A client that connects and sends nothing is closed without being counted or reaching the
        // script, unless the script does its own reading.
        if (!request.isEmpty() || m_reading == Reading::ByScript) {
            ++m_requests;
            RawConnection connection(socket, m_stopping, std::move(request));
            m_script(connection);
        }
        ::close(socket);
    }
}

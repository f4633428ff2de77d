#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// The head of an HTTP/1.1 response: "HTTP/1.1 " + status ("200 OK"), the header lines given
// (each ending in CR LF), "Connection: close" and the blank line.
QByteArray httpHead(QByteArrayView status, QByteArrayView headers = {});

// A whole HTTP/1.1 response with Content-Type (unless empty), Content-Length and
// "Connection: close".
QByteArray httpResponse(int status, QByteArrayView body,
                        QByteArrayView contentType = "text/xml; charset=utf-8",
                        QByteArrayView extraHeaders = {});

// One accepted connection of a RawServer, with its request already read.
class RawConnection {
public:
    RawConnection(int socket, const std::atomic<bool>& stopping, QByteArray request);

    const QByteArray& request() const { return m_request; }
    QByteArray target() const;

    // Writes all of bytes; false when the client has gone or the server is stopping.
    bool write(QByteArrayView bytes);
    // Waits, but wakes early when the server is stopping; false then.
    bool pause(std::chrono::milliseconds duration);
    // Waits until the client closes the connection or the server stops.
    void waitForClose();
    // Reads what has come, at most `most` bytes, waiting for some; empty when the client has
    // gone or the server is stopping. For scripts that read the request themselves.
    QByteArray receive(qsizetype most);
    // Ends the connection with a TCP reset instead of an orderly close.
    void reset();

    bool stopping() const { return m_stopping.load(); }

private:
    int m_socket;
    const std::atomic<bool>& m_stopping;
    QByteArray m_request;
};

// An HTTP server on 127.0.0.1 in a thread of its own, for answers that a server in the test's
// thread cannot give: blocking writes of hundreds of megabytes, a drip of bytes over seconds,
// a reset; and for the benchmarks, a service that answers at full speed while the thread under
// measurement waits. Each connection is read up to the end of its request's body and then handed to
// the script; the connection is closed when the script returns. Stopping (the destructor) wakes
// every wait and write of a script.
class RawServer {
public:
    using Script = std::function<void(RawConnection&)>;
    // Whether the server reads each request before the script runs, or leaves that to the
    // script (a server that reads slowly, or not at all).
    enum class Reading { Request, ByScript };

    explicit RawServer(Script script, Reading reading = Reading::Request);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    quint16 port() const { return m_port; }
    QString url(const QString& path) const;
    int requestCount() const { return m_requests.load(); }

private:
    void serve();

    Script m_script;
    Reading m_reading;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

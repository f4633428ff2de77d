#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>

// A SOAP service on 127.0.0.1 in a thread of its own, so that it answers at full speed while
// the thread under measurement waits. Every request gets the same response body.
class LoopbackService {
public:
    explicit LoopbackService(QByteArray body);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    QByteArray url() const;
    // When the last byte of the latest response went out.
    std::chrono::steady_clock::time_point lastByteSent() const;

private:
    void serve();

    QByteArray m_response;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::chrono::steady_clock::rep> m_lastByte{0};
    std::thread m_thread;
};

// libcurl alone posting body to url and reading the whole response, the way a bare client would.
QByteArray fetchWithCurl(const QByteArray& url, const QByteArray& body);

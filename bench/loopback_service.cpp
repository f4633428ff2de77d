/*
 * Answers HTTP requests on a loopback port with one prepared response, and offers a plain libcurl
 * POST to fetch it. The constructor opens the listener and learns its port before it starts the
 * thread; serve() then takes one connection at a time, reads the request, sends the response and
 * stamps the time. The stop flag and that stamp change while both threads run, so they are
 * atomics; the response and the listener are set before the thread starts.
 */
#include "loopback_service.h"

#include <arpa/inet.h>
#include <cstring>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

LoopbackService::LoopbackService(QByteArray body)
{
    m_response = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays zero from the initialiser, so the kernel picks a free one; getsockname reads
    // it back for url().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because serve() reads the response and the listener at once.
    m_thread = std::thread([this] { serve(); });
}

LoopbackService::~LoopbackService()
{
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // The join comes before the close, so that serve() never polls a descriptor number that has
    // been given up.
    m_thread.join();
    ::close(m_listener);
}

QByteArray LoopbackService::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + "/service";
}

std::chrono::steady_clock::time_point LoopbackService::lastByteSent() const
{
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_lastByte));
}

void LoopbackService::serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 100 ms limit bounds how long an idle loop goes without looking at m_stop.
        if (::poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        // Read the request: its head, then as many body bytes as Content-Length says.
        std::string request;
        char buffer[65536];
        // npos stands for "head not complete yet" and keeps the loop reading, since no size
        // reaches it.
        size_t needed = std::string::npos;
        while (request.size() < needed) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            request.append(buffer, size_t(got));
            const size_t headEnd = request.find("\r\n\r\n");
            if (needed == std::string::npos && headEnd != std::string::npos) {
                size_t contentLength = 0;
                const size_t field = request.find("Content-Length:");
                if (field != std::string::npos && field < headEnd) {
                    // The field name is 15 characters long; stoul skips the blank after it and
                    // stops at the line's end.
                    contentLength = std::stoul(request.substr(field + 15));
                }
                // With the head ending at 120 and a body of 300 bytes, 120 + 4 + 300 = 424 bytes
                // are awaited.
                needed = headEnd + 4 + contentLength;
            }
        }
        const char* data = m_response.constData();
        qsizetype left = m_response.size();
        while (left > 0) {
            // May take only part of the data, hence the loop; MSG_NOSIGNAL turns a vanished client
            // into an error instead of a SIGPIPE that would end the process.
            const ssize_t sent = ::send(connection, data, size_t(left), MSG_NOSIGNAL);
            if (sent <= 0) {
                break;
            }
            data += sent;
            left -= sent;
        }
        m_lastByte = std::chrono::steady_clock::now().time_since_epoch().count();
        ::shutdown(connection, SHUT_WR);
        // Reads until the client closes: closing with unread input could reset the connection and
        // cost the client the tail of the response.
        while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(connection);
    }
}

namespace {

size_t collect(char* data, size_t size, size_t count, void* into)
{
    static_cast<QByteArray*>(into)->append(data, qsizetype(size * count));
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

} // namespace

QByteArray fetchWithCurl(const QByteArray& url, const QByteArray& body)
{
    QByteArray response;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, "SOAPAction: \"http://example.test/GetData\"");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so body has to outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

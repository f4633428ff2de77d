// The HTTP response path with any bytes from the server: an in-process server on 127.0.0.1
// answers each exchange with the input, closing the connection or holding it open. Whatever
// comes, the exchange ends within its bounds, the response shown stays under the cap, an error
// text has its form and names a cause, and a well-framed answer is shown and searched as sent.
#include "fuzz_text.h"

#include <soap/response_decoding.h>
#include <soap/xml_request_devi.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class Server {
public:
    Server()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 16);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    void answerWith(QByteArray bytes, bool hold)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = std::move(bytes);
        m_hold = hold;
    }

    QString url() const { return u"http://127.0.0.1:%1/svc"_s.arg(m_port); }

private:
    void serve()
    {
        for (;;) {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            readRequest(connection);
            QByteArray answer;
            bool hold = false;
            {
                const std::lock_guard lock(m_mutex);
                answer = m_answer;
                hold = m_hold;
            }
            for (qsizetype sent = 0; sent < answer.size();) {
                const ssize_t n = send(connection, answer.constData() + sent,
                                       size_t(answer.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += n;
            }
            if (hold) {
                // Until the client hangs up (or 5 s), reading what it may still send.
                pollfd wait{connection, POLLIN, 0};
                char sink[512];
                while (poll(&wait, 1, 5000) > 0 && recv(connection, sink, sizeof sink, 0) > 0) {
                }
            } else {
                shutdown(connection, SHUT_WR);
                pollfd wait{connection, POLLIN, 0};
                char sink[512];
                while (poll(&wait, 1, 1000) > 0 && recv(connection, sink, sizeof sink, 0) > 0) {
                }
            }
            close(connection);
        }
    }

    // The head up to its blank line, then as many bytes as Content-Length says.
    static void readRequest(int connection)
    {
        QByteArray request;
        char buffer[4096];
        qsizetype headEnd = -1;
        qsizetype needed = -1;
        while (needed < 0 || request.size() < needed) {
            pollfd wait{connection, POLLIN, 0};
            if (poll(&wait, 1, 2000) <= 0) {
                return;
            }
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, n);
            if (headEnd < 0 && (headEnd = request.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = request.first(headEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0 : head.sliced(at + 15).split('\r').first().trimmed().toLongLong();
                needed = headEnd + 4 + length;
            }
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::mutex m_mutex;
    QByteArray m_answer;
    bool m_hold = false;
};

Server& server()
{
    static Server instance;
    return instance;
}

const QString request =
    u"<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
    "envelope/\"><soap:Body><Get/></soap:Body></soap:Envelope>"_s;
const QString fields = u"v,w"_s;

// "Error: " + a decimal code (maybe negative) + " - " + a description that is not empty.
bool hasErrorForm(const QString& result)
{
    QStringView rest = QStringView(result).sliced(7);
    if (rest.startsWith(u'-')) {
        rest = rest.sliced(1);
    }
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit()) {
        ++digits;
    }
    return digits > 0 && rest.sliced(digits).startsWith(u" - ") &&
           !rest.sliced(digits + 3).trimmed().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int mode = input.ConsumeIntegralInRange<int>(0, 3);
    const int status = input.ConsumeIntegralInRange<int>(200, 599);
    const QByteArray bytes = lastPart(input);

    HttpBounds bounds;
    bounds.connect = 2s;
    bounds.idle = 150ms;
    bounds.maxBodyBytes = 2048;
    bounds.maxRedirects = 2;

    // 0, 1: the bytes as the whole answer, the connection then closed or held open;
    // 2: the bytes as the body of a well-framed answer; 3: an error status with no body.
    QByteArray answer = bytes;
    if (mode == 2) {
        answer = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size()) +
                 "\r\nConnection: close\r\n\r\n" + bytes;
    } else if (mode == 3) {
        answer = "HTTP/1.1 " + QByteArray::number(status) +
                 " Reason\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    server().answerWith(answer, mode == 1);

    QString shown;
    int showings = 0;
    XMLRequestDevi exchange(
        [&shown, &showings](const QString& response) {
            shown = response;
            ++showings;
        },
        bounds);
    QElapsedTimer clock;
    clock.start();
    const QString result = exchange.PostWebservice(fields, server().url(), u"urn:a"_s, request);
    const qint64 elapsed = clock.elapsed();

    // Each connection (the first and two redirects) ends at the latest one idle bound after its
    // last byte.
    FUZZ_CHECK(elapsed < 3 * (150 + 300) + 500);
    FUZZ_CHECK(showings <= 1);
    FUZZ_CHECK(shown.size() <= 2 * bounds.maxBodyBytes);
    const bool failed = result.startsWith(u"Error: ");
    if (failed) {
        FUZZ_CHECK(hasErrorForm(result));
    }
    if (showings == 0) {
        FUZZ_CHECK(failed);
    }
    if (mode == 2 && bytes.size() <= bounds.maxBodyBytes) {
        FUZZ_CHECK(showings == 1);
        FUZZ_CHECK(shown == decodeResponse(bytes, {}));
        FUZZ_CHECK(result == XMLRequestDevi::resultOf(fields, shown));
    }
    if (mode == 2 && bytes.size() > bounds.maxBodyBytes) {
        FUZZ_CHECK(result.startsWith(u"Error: 1004 - "));
    }
    if (mode == 3 && status >= 400) {
        FUZZ_CHECK(result == u"Error: %1 - Reason (the response was empty)"_s.arg(status));
    }
    if (mode == 3 && status < 300) {
        FUZZ_CHECK(!failed || result == XMLRequestDevi::resultOf(fields, shown));
    }
    return 0;
}

#pragma once

#include "auth_challenge.h"
#include "credentials.h"
#include "failure.h"
#include "http_bounds.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

struct ExchangeRequest {
    QByteArray method;                          // "GET" or "POST"
    QString url;                                // http:// or https:// only
    QList<std::pair<QString, QString>> headers; // name, value
    QByteArray body;                            // POST only
    // Sent with exactly that scheme; the service's are left out when the URL holds a user,
    // whose credentials come first. libcurl keeps them to the host and port of the URL: a
    // redirect elsewhere goes without them.
    std::optional<Credentials> serviceLogin = std::nullopt;
    // For the proxy that libcurl takes from http_proxy / https_proxy.
    std::optional<Credentials> proxyLogin = std::nullopt;
};

struct ExchangeResponse {
    int status = 0;         // the HTTP status of the final response (after redirects)
    QByteArray statusLine;  // e.g. "HTTP/1.1 500 Internal Server Error", trimmed
    QByteArray contentType; // the final response's Content-Type value
    QByteArray body;        // the body as it arrived, decompressed (empty unless kept)
    qint64 bodyBytes = 0;   // the body's size, also when it was not kept
    // The final response's WWW-Authenticate and Proxy-Authenticate fields.
    AuthChallenge serviceChallenge;
    AuthChallenge proxyChallenge;
};

// One HTTP exchange over libcurl's multi interface, driven by the event loop: curl's sockets on
// QSocketNotifiers, its timeouts on a single-shot QTimer, the idle bound on another. No polling,
// and no signal is emitted from inside libcurl: each is emitted once curl has returned, so a
// receiver may call cancel() (or delete the object later). Do not delete it from a slot
// connected to it; use deleteLater().
class Exchange : public QObject {
    Q_OBJECT

public:
    explicit Exchange(HttpBounds bounds = {}, QObject* parent = nullptr);
    ~Exchange() override; // a running exchange is ended quietly, with no signal

    // Starts the exchange; ends with exactly one of finished() and failed(). Never throws: a
    // request refused before sending (a URL or header that cannot go out, libcurl missing)
    // fails with notSent set, emitted later from the event loop. Starting while an exchange
    // runs cancels it first.
    void start(ExchangeRequest request);
    // Ends a running exchange at once with failed(Cancelled); nothing when none runs.
    void cancel();
    bool isRunning() const;

    const HttpBounds& bounds() const { return m_bounds; }

    // Whether finished() carries the body (the default). A receiver that takes each piece from
    // dataReceived() may do without it: then each piece is let go once signalled, and only a
    // few of them are ever held.
    void setKeepsBody(bool keeps) { m_keepsBody = keeps; }
    bool keepsBody() const { return m_keepsBody; }
    // Within a dataReceived() handler, when the body is not kept: the buffer that holds the
    // piece just signalled, exactly its bytes, given away so that they need not be copied;
    // `next`, its bytes dropped and its room kept, takes its place for the pieces to come.
    // Elsewhere a null array, and nothing changes.
    QByteArray takeSignalledPiece(QByteArray next);
    // The Content-Length of the present response, 0 when it announced none (or one beyond the
    // size bound); known from headReceived() on.
    qint64 announcedBodyBytes() const;

    // The most that the request line and headers together may take: libcurl builds them in a
    // buffer of 1 MiB.
    static constexpr qsizetype maxHeadBytes = 1024 * 1024 - 8 * 1024;

Q_SIGNALS:
    // The head of a response has arrived. After a redirect or an interim 100 a new head comes:
    // the body starts again from empty.
    void headReceived(int status, const QByteArray& statusLine, const QByteArray& contentType);
    // The body bytes that came since the last signal (since the head, for the first).
    void dataReceived(QByteArrayView chunk);
    // The body bytes of the present response so far and the request bytes sent: at most about
    // every 100 ms while bytes move, and once more at the end.
    void progress(qint64 bytesReceived, qint64 bytesSent);
    void finished(const ExchangeResponse& response);
    void failed(const Failure& failure);

public:
    // A started exchange's handles and state, known only to exchange.cpp and libcurl's callbacks
    // there.
    struct Running;

private:
    friend struct Running;

    void fail(Failure failure);
    void finish(int curlResult);
    void socketAction(qintptr socket, int events);
    void afterAction(int stillRunning);
    void checkIdle();
    void end();

    HttpBounds m_bounds;
    bool m_keepsBody = true;
    bool m_pieceTakeable = false; // while dataReceived() is being emitted
    // libcurl's timeouts and the idle bound; here rather than in Running, which may end while
    // one of them is firing.
    QTimer m_curlTimer;
    QTimer m_idleTimer;
    std::unique_ptr<Running> m_running;
    // A request refused before sending, failed from the event loop.
    std::optional<Failure> m_refusal;
    // Counts starts, so that a refusal queued for an exchange since ended is dropped.
    quint64 m_serial = 0;
};

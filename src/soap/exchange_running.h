#pragma once

// What one started exchange holds while libcurl works on it: the handles, the request's bytes
// they point into, and what libcurl's callbacks gather. Private to the exchange.

#include "body_sink.h"
#include "curl_library.h"
#include "exchange_types.h"
#include "http_bounds.h"
#include "tls_trust.h"

#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ExchangeInternals {

using Clock = std::chrono::steady_clock;

// Fields of the head that are looked at, with the colon: their lengths are where values begin.
inline constexpr QByteArrayView contentTypeField = "Content-Type:";
inline constexpr QByteArrayView contentLengthField = "Content-Length:";
inline constexpr QByteArrayView serviceChallengeField = "WWW-Authenticate:";
inline constexpr QByteArrayView proxyChallengeField = "Proxy-Authenticate:";
inline constexpr QByteArrayView contentEncodingField = "Content-Encoding:";
inline constexpr QByteArrayView locationField = "Location:";

// How often progress() is emitted at most while bytes move.
inline constexpr auto progressInterval = std::chrono::milliseconds(100);

// What libcurl reads from the socket at a time; its default of 16 KiB costs a receive and a
// callback for every 16 KiB of a response of many megabytes.
inline constexpr long receiveBufferBytes = 1024 * 1024;
// libcurl reads on while the socket has bytes, up to a hundred buffers in one call: a body not
// kept pauses the transfer once this much has come since it was last handed on, so that a fast
// service does not pile up the body here before it is read. Not a compressed one: paused,
// libcurl would hold all that the rest of a compressed buffer inflates to, up to its own bound.
inline constexpr qsizetype mostBodyHeld = qsizetype(4) << 20;

struct EasyDeleter {
    void operator()(CURL* easy) const { curlLibrary().easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curlLibrary().multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curlLibrary().slist_free_all(list); }
};

// The two notifiers of one of curl's sockets; each made when curl first waits for that
// direction.
struct SocketWatch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
};

[[noreturn]] void multiFailed(const CurlLibrary& curl, CURLMcode code, const char* step);

} // namespace ExchangeInternals

// One started exchange: libcurl's handles, the request's bytes they point into, and what the
// callbacks gather. Ends (and frees curl's handles) outside libcurl only.
struct ExchangeRunning {
    // What the exchange that starts it lends it: the owner of the socket notifiers, curl's
    // timer, the bounds, and where a socket's activity goes.
    struct Host {
        QObject& context;
        QTimer& curlTimer;
        const HttpBounds& bounds;
        bool keepsBody;
        // Where the body goes as it comes, when not gathered.
        BodySink* sink;
        std::function<void(qintptr socket, int events)> socketAction;
    };

    ExchangeRunning(Host lent, const CurlLibrary& library) : host(std::move(lent)), curl(library) {}
    ~ExchangeRunning();
    ExchangeRunning(const ExchangeRunning&) = delete;
    ExchangeRunning& operator=(const ExchangeRunning&) = delete;

    void setUp(const ExchangeRequest& request);
    void setUpLogins(const ExchangeRequest& request);
    void setUpTls(const QString& place);
    template <typename Value> void set(CURLoption option, Value value, const char* name);
    void watch(curl_socket_t socket, int what);
    // Starts the sink, if any, on the present response, once: from its first piece, or when
    // its head is signalled, whichever comes first.
    void startSinkBody();

    Host host;
    const CurlLibrary& curl;
    QHash<curl_socket_t, ExchangeInternals::SocketWatch> sockets;
    std::unique_ptr<CURLM, ExchangeInternals::MultiDeleter> multi;
    std::unique_ptr<CURL, ExchangeInternals::EasyDeleter> easy;
    std::unique_ptr<curl_slist, ExchangeInternals::ListDeleter> headers;
    bool attached = false;
    QByteArray url;
    QByteArray body;
    QByteArray caFile;
    // The user names and passwords libcurl points into; overwritten when the exchange ends.
    QByteArray serviceUser, servicePassword, proxyUser, proxyPassword;
    // The host that the service's system ticket was asked for, when Negotiate was chosen.
    std::optional<QString> negotiateHost;
    QByteArray pin;
    QByteArray authorities; // the system's and the user's
    std::shared_ptr<const ClientCertificate> clientCertificate;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Gathered by the callbacks.
    ExchangeResponse response;
    qint64 received = 0;  // bytes of every response so far, heads included
    qint64 bodyBytes = 0; // of the present response, also those let go
    qint64 announced = 0; // the present response's Content-Length, 0 when none
    qint64 sent = 0;      // bytes of the request sent
    bool sawStatusLine = false;
    bool headDone = false;   // the blank line after the head has come: trailers follow
    int headsDone = 0;       // heads completed so far
    int bodyGeneration = 0;  // grows with each new response, whose body starts empty
    int generationFed = 0;   // the response whose body the sink has been started on
    qint64 trailerBytes = 0; // the trailer lines of a chunked body so far
    ExchangeInternals::Clock::time_point lastActivity;
    bool tooLarge = false;
    bool trailersTooLarge = false;
    bool contentLengthUnreadable = false;
    bool outOfMemory = false;
    bool compressed = false;             // the present response has a Content-Encoding
    bool paused = false;                 // at mostBodyHeld, until what came has been handed on
    bool clientCertificateAsked = false; // the server asked for one and none was given
    QByteArray location;                 // the present response's Location value
    // A redirect to another place while choices for single places are held: not followed by
    // libcurl, whose handle carries this place's key and client certificate; the exchange
    // follows it with a handle of that place's own.
    QString redirectElsewhere;

    // What has been signalled.
    int headsSignalled = 0;
    int generationSignalled = 0;
    qsizetype bodySignalled = 0;
    ExchangeInternals::Clock::time_point lastProgress;
};

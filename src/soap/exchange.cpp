#include "exchange.h"

#include "curl_library.h"
#include "exchange_checks.h"

#include <QHash>
#include <QSocketNotifier>

#include <curl/curl.h>
#include <limits>
#include <new>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Fields of the head that are looked at, with the colon: their lengths are where values begin.
constexpr QByteArrayView contentTypeField = "Content-Type:";
constexpr QByteArrayView contentLengthField = "Content-Length:";

// How often progress() is emitted at most while bytes move.
constexpr auto progressInterval = std::chrono::milliseconds(100);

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

} // namespace

// One started exchange: libcurl's handles, the request's bytes they point into, and what the
// callbacks gather. Ends (and frees curl's handles) outside libcurl only.
struct Exchange::Running {
    Running(Exchange& exchange, const CurlLibrary& library) : owner(exchange), curl(library) {}
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    void setUp(const ExchangeRequest& request);
    template <typename Value> void set(CURLoption option, Value value, const char* name);
    void watch(curl_socket_t socket, int what);

    Exchange& owner;
    const CurlLibrary& curl;
    QHash<curl_socket_t, SocketWatch> sockets;
    std::unique_ptr<CURLM, MultiDeleter> multi;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    bool attached = false;
    QByteArray url;
    QByteArray body;
    QByteArray caFile;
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
    qint64 trailerBytes = 0; // the trailer lines of a chunked body so far
    Clock::time_point lastActivity;
    bool tooLarge = false;
    bool trailersTooLarge = false;
    bool outOfMemory = false;

    // What has been signalled.
    int headsSignalled = 0;
    int generationSignalled = 0;
    qsizetype bodySignalled = 0;
    Clock::time_point lastProgress;
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* running = static_cast<Exchange::Running*>(user);
    const size_t bytes = size * count;
    running->lastActivity = Clock::now();
    running->received += qint64(bytes);
    QByteArray& body = running->response.body;
    if (running->bodyBytes + qint64(bytes) > running->owner.bounds().maxBodyBytes) {
        running->tooLarge = true;
        return 0; // ends the transfer
    }
    try {
        body.append(data, qsizetype(bytes));
    } catch (const std::bad_alloc&) {
        running->outOfMemory = true;
        return 0;
    }
    running->bodyBytes += qint64(bytes);
    return bytes;
}

void takeHeaderLine(Exchange::Running& running, QByteArrayView line)
{
    ExchangeResponse& response = running.response;
    if (line.startsWith("HTTP/")) {
        // A new response begins (after a redirect or an interim 100): only the last one counts.
        response.contentType.clear();
        response.body.clear();
        running.bodyBytes = 0;
        running.announced = 0;
        response.statusLine = line.trimmed().toByteArray();
        // "HTTP/1.1 404 Not Found": the status follows the first blank.
        const qsizetype blank = line.indexOf(' ');
        const QByteArrayView rest = blank < 0 ? QByteArrayView() : line.sliced(blank + 1);
        response.status = rest.first(qMin<qsizetype>(3, rest.size())).toInt();
        running.sawStatusLine = true;
        running.headDone = false;
        running.trailerBytes = 0;
        ++running.bodyGeneration;
    } else if (running.headDone) {
        // Fields of a chunked trailer: not looked at, but bounded as a head is.
        running.trailerBytes += line.size();
    } else if (line.trimmed().isEmpty()) {
        running.headDone = true;
        ++running.headsDone;
    } else if (line.size() > contentTypeField.size() &&
               line.first(contentTypeField.size()).compare(contentTypeField, Qt::CaseInsensitive) ==
                   0) {
        response.contentType = line.sliced(contentTypeField.size()).trimmed().toByteArray();
    } else if (line.size() > contentLengthField.size() &&
               line.first(contentLengthField.size())
                       .compare(contentLengthField, Qt::CaseInsensitive) == 0) {
        // One buffer of the announced size, not a doubling series of copies; never more than
        // the bound, whatever a server announces.
        const qint64 length = line.sliced(contentLengthField.size()).trimmed().toLongLong();
        if (length > 0 && length <= running.owner.bounds().maxBodyBytes) {
            running.announced = length;
            if (running.owner.keepsBody()) {
                response.body.reserve(qsizetype(length));
            }
        }
    }
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* running = static_cast<Exchange::Running*>(user);
    const size_t bytes = size * count;
    running->lastActivity = Clock::now();
    running->received += qint64(bytes);
    try {
        takeHeaderLine(*running, QByteArrayView(data, qsizetype(bytes)));
    } catch (const std::bad_alloc&) {
        running->outOfMemory = true;
        return 0;
    }
    if (running->trailerBytes > maxResponseHeadBytes) {
        running->trailersTooLarge = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* running = static_cast<Exchange::Running*>(user);
    // Bytes taken by the server count as activity as bytes that arrive do.
    if (qint64(uploaded) > running->sent) {
        running->sent = qint64(uploaded);
        running->lastActivity = Clock::now();
    }
    return 0;
}

int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    static_cast<Exchange::Running*>(user)->watch(socket, what);
    return 0;
}

int onTimer(CURLM*, long timeoutMs, void* user)
{
    // curl asks to be called back after timeoutMs, or to forget the timeout (-1); 0 means as
    // soon as the event loop turns, never from inside curl.
    auto* timer = static_cast<QTimer*>(user);
    if (timeoutMs < 0) {
        timer->stop();
    } else {
        timer->start(int(qMin<long>(timeoutMs, std::numeric_limits<int>::max())));
    }
    return 0;
}

[[noreturn]] void multiFailed(const CurlLibrary& curl, CURLMcode code, const char* step)
{
    throw ownFailure(FailureText::TransferFailed,
                     {QString::fromLatin1(step), QString::fromUtf8(curl.multi_strerror(code))});
}

QString seconds(std::chrono::milliseconds bound)
{
    return QString::number(double(bound.count()) / 1000.0);
}

} // namespace

Exchange::Running::~Running()
{
    if (attached) {
        // Nothing is left to do when removal fails: the handles are freed next all the same.
        (void)curl.multi_remove_handle(multi.get(), easy.get());
    }
    easy.reset();
    multi.reset();
    for (const SocketWatch& socket : std::as_const(sockets)) {
        for (QSocketNotifier* notifier : {socket.read, socket.write}) {
            if (notifier != nullptr) {
                // It may be the one whose signal is being handled now.
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
    }
}

template <typename Value>
void Exchange::Running::set(CURLoption option, Value value, const char* name)
{
    const CURLcode result = curl.easy_setopt(easy.get(), option, value);
    if (result != CURLE_OK) {
        throw Failure{int(result), u"The HTTP request could not be set up (%1): %2"_s.arg(
                                       QString::fromLatin1(name),
                                       QString::fromUtf8(curl.easy_strerror(result)))};
    }
}

void Exchange::Running::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        const auto it = sockets.find(socket);
        if (it == sockets.end()) {
            return;
        }
        for (QSocketNotifier* notifier : {it->read, it->write}) {
            if (notifier != nullptr) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        sockets.erase(it);
        return;
    }
    SocketWatch& watched = sockets[socket];
    const auto notifier = [this, socket](QSocketNotifier::Type type, int events) {
        auto* made = new QSocketNotifier(qintptr(socket), type, &owner);
        QObject::connect(made, &QSocketNotifier::activated, &owner,
                         [owner = &owner, socket, events] { owner->socketAction(socket, events); });
        return made;
    };
    const bool read = (what & CURL_POLL_IN) != 0;
    const bool write = (what & CURL_POLL_OUT) != 0;
    if (read && watched.read == nullptr) {
        watched.read = notifier(QSocketNotifier::Read, CURL_CSELECT_IN);
    }
    if (write && watched.write == nullptr) {
        watched.write = notifier(QSocketNotifier::Write, CURL_CSELECT_OUT);
    }
    if (watched.read != nullptr) {
        watched.read->setEnabled(read);
    }
    if (watched.write != nullptr) {
        watched.write->setEnabled(write);
    }
}

void Exchange::Running::setUp(const ExchangeRequest& request)
{
    checkRequest(request);
    url = request.url.toUtf8();
    body = request.body;

    multi.reset(curl.multi_init());
    easy.reset(curl.easy_init());
    if (!easy || !multi) {
        throw Failure{CURLE_FAILED_INIT, u"The HTTP request could not be created"_s};
    }
    const auto appendHeader = [this](const char* line) {
        curl_slist* longer = curl.slist_append(headers.get(), line);
        if (longer == nullptr) {
            throw Failure{CURLE_OUT_OF_MEMORY, u"Out of memory"_s};
        }
        (void)headers.release();
        headers.reset(longer);
    };
    for (const auto& [name, value] : request.headers) {
        appendHeader(headerLine(name, value).constData());
    }
    // Only what HTTP itself needs goes out beside the caller's headers.
    appendHeader("Expect:");
    appendHeader("Accept:");

    set(CURLOPT_ERRORBUFFER, errorBuffer, "error buffer");
    set(CURLOPT_URL, url.constData(), "URL");
    if (request.method == "POST") {
        set(CURLOPT_POST, 1L, "POST");
        set(CURLOPT_POSTFIELDS, body.constData(), "body");
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()), "body size");
        // 307 and 308 keep the POST anyway; 303 asks for a GET.
        set(CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302),
            "POST on redirects");
    } else {
        set(CURLOPT_HTTPGET, 1L, "GET");
    }
    set(CURLOPT_HTTPHEADER, headers.get(), "headers");
    set(CURLOPT_ACCEPT_ENCODING, "", "encodings");
    set(CURLOPT_PROTOCOLS_STR, "http,https", "protocols");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https", "redirect protocols");
    set(CURLOPT_FOLLOWLOCATION, 1L, "redirects");
    const HttpBounds& bounds = owner.bounds();
    set(CURLOPT_MAXREDIRS, long(bounds.maxRedirects), "most redirects");
    set(CURLOPT_CONNECTTIMEOUT_MS, long(bounds.connect.count()), "connect bound");
    set(CURLOPT_SSL_VERIFYPEER, 1L, "peer verification");
    set(CURLOPT_SSL_VERIFYHOST, 2L, "host verification");
    caFile = bounds.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        set(CURLOPT_CAINFO, caFile.constData(), "certificate authorities");
    }
    set(CURLOPT_NOSIGNAL, 1L, "no signals");
    set(CURLOPT_WRITEFUNCTION, onBody, "body callback");
    set(CURLOPT_WRITEDATA, this, "body callback data");
    set(CURLOPT_HEADERFUNCTION, onHeader, "header callback");
    set(CURLOPT_HEADERDATA, this, "header callback data");
    set(CURLOPT_XFERINFOFUNCTION, onProgress, "progress callback");
    set(CURLOPT_XFERINFODATA, this, "progress callback data");
    set(CURLOPT_NOPROGRESS, 0L, "progress");

    const auto setMulti = [this](CURLMoption option, auto value, const char* step) {
        if (const CURLMcode code = curl.multi_setopt(multi.get(), option, value);
            code != CURLM_OK) {
            multiFailed(curl, code, step);
        }
    };
    setMulti(CURLMOPT_SOCKETFUNCTION, onSocket, "socket callback");
    setMulti(CURLMOPT_SOCKETDATA, this, "socket callback data");
    setMulti(CURLMOPT_TIMERFUNCTION, onTimer, "timer callback");
    setMulti(CURLMOPT_TIMERDATA, &owner.m_curlTimer, "timer callback data");

    lastActivity = Clock::now();
    lastProgress = lastActivity;
    if (const CURLMcode added = curl.multi_add_handle(multi.get(), easy.get()); added != CURLM_OK) {
        multiFailed(curl, added, "add");
    }
    attached = true;
}

Exchange::Exchange(HttpBounds bounds, QObject* parent)
    : QObject(parent), m_bounds(std::move(bounds))
{
    m_curlTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    connect(&m_curlTimer, &QTimer::timeout, this,
            [this] { socketAction(qintptr(CURL_SOCKET_TIMEOUT), 0); });
    connect(&m_idleTimer, &QTimer::timeout, this, &Exchange::checkIdle);
}

Exchange::~Exchange()
{
    end();
}

bool Exchange::isRunning() const
{
    return m_running != nullptr || m_refusal.has_value();
}

qint64 Exchange::announcedBodyBytes() const
{
    return m_running ? m_running->announced : 0;
}

void Exchange::start(ExchangeRequest request)
{
    if (isRunning()) {
        cancel();
    }
    const quint64 serial = ++m_serial;
    std::optional<Failure> refusal = failureOf([&] {
        m_running = std::make_unique<Running>(*this, curlLibrary());
        m_running->setUp(request);
    });
    if (!refusal) {
        m_idleTimer.start(m_bounds.idle);
        return;
    }
    // Nothing went out: the handles go now, the failure comes from the event loop.
    end();
    refusal->notSent = true;
    m_refusal = refusal;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial == m_serial && m_refusal) {
                fail(*m_refusal);
            }
        },
        Qt::QueuedConnection);
}

void Exchange::cancel()
{
    if (!isRunning()) {
        return;
    }
    fail(ownFailure(FailureText::Cancelled));
}

void Exchange::end()
{
    m_curlTimer.stop();
    m_idleTimer.stop();
    m_running.reset();
    m_refusal.reset();
}

void Exchange::fail(Failure failure)
{
    failure.description = withoutPasswords(failure.description);
    end();
    Q_EMIT failed(failure);
}

void Exchange::socketAction(qintptr socket, int events)
{
    if (!m_running) {
        return;
    }
    int left = 0;
    if (const CURLMcode code = m_running->curl.multi_socket_action(
            m_running->multi.get(), curl_socket_t(socket), events, &left);
        code != CURLM_OK) {
        fail(ownFailure(
            FailureText::TransferFailed,
            {u"socket action"_s, QString::fromUtf8(m_running->curl.multi_strerror(code))}));
        return;
    }
    afterAction(left);
}

void Exchange::afterAction(int stillRunning)
{
    Running& running = *m_running;
    std::optional<CURLcode> result;
    int queued = 0;
    while (CURLMsg* message = running.curl.multi_info_read(running.multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
        }
    }

    // What the callbacks gathered, signalled now that curl has returned. A receiver may end the
    // exchange (or start another): the serial tells.
    const quint64 serial = m_serial;
    const auto goesOn = [this, serial] { return m_running && serial == m_serial; };
    if (running.headsDone != running.headsSignalled) {
        running.headsSignalled = running.headsDone;
        running.generationSignalled = running.bodyGeneration;
        running.bodySignalled = 0;
        Q_EMIT headReceived(running.response.status, running.response.statusLine,
                            running.response.contentType);
        if (!goesOn()) {
            return;
        }
    }
    if (running.generationSignalled != running.bodyGeneration) {
        running.generationSignalled = running.bodyGeneration;
        running.bodySignalled = 0;
    }
    if (running.headDone && running.response.body.size() > running.bodySignalled) {
        const QByteArrayView chunk =
            QByteArrayView(running.response.body).sliced(running.bodySignalled);
        running.bodySignalled = running.response.body.size();
        Q_EMIT dataReceived(chunk);
        if (!goesOn()) {
            return;
        }
        if (!m_keepsBody) {
            // Let go, the room kept for the next pieces.
            running.response.body.resize(0);
            running.bodySignalled = 0;
        }
    }
    const Clock::time_point now = Clock::now();
    if (result || now - running.lastProgress >= progressInterval) {
        running.lastProgress = now;
        Q_EMIT progress(running.bodyBytes, running.sent);
        if (!goesOn()) {
            return;
        }
    }
    if (result) {
        finish(int(*result));
    } else if (stillRunning == 0) {
        fail(ownFailure(FailureText::TransferEndedWithoutResult));
    }
}

void Exchange::finish(int curlResult)
{
    const Running& running = *m_running;
    const CURLcode result = CURLcode(curlResult);
    if (running.outOfMemory) {
        fail(outOfMemory());
        return;
    }
    if (running.tooLarge) {
        fail(ownFailure(FailureText::ResponseTooLarge,
                        {QString::number(m_bounds.maxBodyBytes / (qint64(1024) * 1024))}));
        return;
    }
    if (running.trailersTooLarge) {
        fail(ownFailure(FailureText::TrailersTooLarge,
                        {QString::number(maxResponseHeadBytes / 1024)}));
        return;
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        fail(ownFailure(FailureText::ConnectBoundReached, {seconds(m_bounds.connect)}));
        return;
    }
    const QString detail = QString::fromUtf8(running.errorBuffer).trimmed();
    // libcurl keeps a line of the head in a buffer of CURL_MAX_HTTP_HEADER bytes, and a trailer
    // line in one of its own, and tells of a longer line as if memory had run out.
    if (result == CURLE_OUT_OF_MEMORY && detail.isEmpty() && !running.headDone) {
        fail(ownFailure(FailureText::HeaderLineTooLong,
                        {QString::number(CURL_MAX_HTTP_HEADER / 1024)}));
        return;
    }
    if (result == CURLE_RECV_ERROR && running.headDone &&
        detail == u"Out of memory in chunked-encoding") {
        fail(ownFailure(FailureText::TrailerLineTooLong));
        return;
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL && !running.sawStatusLine) {
        fail(ownFailure(FailureText::NotHttp1, {detail}));
        return;
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL) {
        fail(ownFailure(FailureText::SchemeNotAllowedOnRedirect,
                        {QString::fromUtf8(running.errorBuffer)}));
        return;
    }
    if (result != CURLE_OK) {
        fail(Failure{int(result), detail.isEmpty()
                                      ? QString::fromUtf8(running.curl.easy_strerror(result))
                                      : detail});
        return;
    }
    long status = 0;
    if (const CURLcode got =
            running.curl.easy_getinfo(running.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        got != CURLE_OK) {
        fail(Failure{int(got), QString::fromUtf8(running.curl.easy_strerror(got))});
        return;
    }
    ExchangeResponse response = std::move(m_running->response);
    response.status = int(status);
    response.bodyBytes = running.bodyBytes;
    end();
    Q_EMIT finished(response);
}

void Exchange::checkIdle()
{
    if (!m_running) {
        return;
    }
    Running& running = *m_running;
    const auto quiet =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - running.lastActivity);
    if (quiet < m_bounds.idle) {
        m_idleTimer.start(qMax(std::chrono::milliseconds(1), m_bounds.idle - quiet));
        return;
    }
    // What curl counted as sent, which may be past what the last progress callback saw.
    curl_off_t uploaded = 0;
    if (running.curl.easy_getinfo(running.easy.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded) ==
            CURLE_OK &&
        qint64(uploaded) > running.sent) {
        running.sent = qint64(uploaded);
    }
    fail(idleFailure(running.received, running.sent, running.body.size(), m_bounds.idle));
}

/*
 * Sends one HTTP POST through libcurl and keeps the answer's body and content type, while Qt
 * events go on being processed. The calls go in order: open() checks and stores the address,
 * setRequestHeader() collects header lines, send() runs the transfer, and responseText() decodes
 * what came. During send() the callbacks write into one Transfer on its stack, whose flags tell
 * why a callback ended the transfer early. send() then turns those flags, and after them libcurl's
 * own result, into a Failure, and stores the response only when no check has thrown.
 */
#include "http_request.h"

#include "cancellation.h"
#include "curl_library.h"
#include "input_blocker.h"
#include "response_decoding.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Covers U+0000 to U+001F and U+007F to U+009F, so a tab is refused as well as a line break. A
// line break inside a header value would end that header early and send the rest as a line of its
// own.
bool holdsControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// What the callbacks of one transfer share.
struct Transfer {
    // Both pointers are borrowed from the HttpRequest, which outlives the transfer; cancel may be
    // null.
    const HttpBounds* bounds = nullptr;
    const Cancellation* cancel = nullptr;
    QByteArray body;
    QByteArray contentType;
    QByteArray reason;   // the reason phrase of the last status line
    qint64 received = 0; // bytes of every response so far, heads included
    bool sawStatusLine = false;
    bool headDone = false; // the blank line after the head has come: trailers follow
    // send() sets this just before the transfer starts, so the idle time also runs while nothing
    // has come yet.
    Clock::time_point lastArrival;
    // This flag and the two below record why a callback stopped the transfer, since libcurl
    // reports only a general write error or abort.
    bool tooLarge = false;
    bool idle = false;
    bool cancelled = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastArrival = Clock::now();
    transfer->received += qint64(bytes);
    // Checked before appending, so body never grows past the bound; a body of exactly maxBodyBytes
    // still passes. After a redirect the count starts again, because onHeader empties body at each
    // new status line.
    if (transfer->body.size() + qint64(bytes) > transfer->bounds->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

// libcurl calls this once for each complete header line, line ending included, and expects the
// full byte count back; another number would end the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastArrival = Clock::now();
    transfer->received += qint64(bytes);
    const QByteArrayView line(data, qsizetype(bytes));
    if (line.startsWith("HTTP/")) {
        // A new response begins (after a redirect or an interim 100): only the last one counts.
        transfer->contentType.clear();
        transfer->body.clear();
        transfer->sawStatusLine = true;
        transfer->headDone = false;
        // "HTTP/1.1 404 Not Found": the reason phrase follows the second blank.
        const qsizetype first = line.indexOf(' ');
        // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the phrase starts at 13. With
        // no second blank the reason stays empty, and send() falls back to the status number.
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        transfer->reason =
            second < 0 ? QByteArray() : line.sliced(second + 1).trimmed().toByteArray();
    } else if (line.trimmed().isEmpty()) {
        transfer->headDone = true;
    } else if (!transfer->headDone && line.size() > 13 &&
               line.first(13).compare("Content-Type:", Qt::CaseInsensitive) == 0) {
        // Fields of a chunked trailer come after the head and are not looked at.
        transfer->contentType = line.sliced(13).trimmed().toByteArray();
    }
    return bytes;
}

// libcurl calls this repeatedly during the transfer, also while no data moves, which is what lets
// the idle bound end a silent connection. With the default bounds a first connection that never
// comes up meets the connect bound (60 s) before the idle one (120 s).
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancel != nullptr && transfer->cancel->requested()) {
        transfer->cancelled = true;
        return 1; // ends the transfer
    }
    if (Clock::now() - transfer->lastArrival > transfer->bounds->idle) {
        transfer->idle = true;
        return 1;
    }
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curlLibrary().easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curlLibrary().multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curlLibrary().slist_free_all(list); }
};

// Keeps fractions for short bounds: 1500 ms gives "1.5", 120000 ms gives "120".
QString seconds(std::chrono::milliseconds bound)
{
    return QString::number(double(bound.count()) / 1000.0);
}

[[noreturn]] void refuseTooLong(const QString& what, qsizetype bytes, qsizetype most)
{
    // The three values go into one arg() call, so a "%2" inside a header name is not taken for a
    // placeholder.
    throw Failure{FailureCode::TooLong, u"The %1 is too long to send: %2 bytes (at most %3)"_s.arg(
                                            what, QString::number(bytes), QString::number(most))};
}

// libcurl's options, each set and its result checked.
class Options {
public:
    Options(const CurlLibrary& curl, CURL* easy) : m_curl(curl), m_easy(easy) {}

    // libcurl's setopt is variadic and reads the value by the option's own type, so callers must
    // pass exactly that type: 1L and not 1 for a long option, curl_off_t for a _LARGE one. Taking
    // value by copy turns arrays and functions into pointers.
    template <typename Value> void set(CURLoption option, Value value, const char* name)
    {
        const CURLcode result = m_curl.easy_setopt(m_easy, option, value);
        if (result != CURLE_OK) {
            throw Failure{int(result), u"The HTTP request could not be set up (%1): %2"_s.arg(
                                           QString::fromLatin1(name),
                                           QString::fromUtf8(m_curl.easy_strerror(result)))};
        }
    }

private:
    const CurlLibrary& m_curl;
    CURL* m_easy;
};

[[noreturn]] void multiFailed(const CurlLibrary& curl, CURLMcode code, const char* step)
{
    throw Failure{FailureCode::TransferFailed,
                  u"The transfer failed (%1): %2"_s.arg(
                      QString::fromLatin1(step), QString::fromUtf8(curl.multi_strerror(code)))};
}

} // namespace

HttpRequest::HttpRequest(HttpBounds bounds, Cancellation* cancel)
    : m_bounds(std::move(bounds)), m_cancel(cancel)
{
}

void HttpRequest::open(const QString& method, const QString& url, bool async)
{
    Q_ASSERT(!async);
    Q_UNUSED(async);
    if (holdsControlCharacter(url)) {
        throw Failure{FailureCode::ControlCharacter,
                      u"The URL holds a line break or another control character"_s};
    }
    refuseLoneSurrogate(url, u"URL"_s);
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        throw Failure{FailureCode::SchemeNotAllowed,
                      u"Only http:// and https:// addresses can be opened: "_s + url.left(200)};
    }
    m_method = method.toUtf8();
    m_url = url.toUtf8();
    // Measured after encoding, since the limit is in bytes: an "é" counts as two.
    if (m_url.size() > maxHeadBytes) {
        refuseTooLong(u"URL"_s, m_url.size(), maxHeadBytes);
    }
}

void HttpRequest::setRequestHeader(const QString& name, const QString& value)
{
    if (holdsControlCharacter(name) || holdsControlCharacter(value)) {
        throw Failure{FailureCode::ControlCharacter,
                      u"The %1 header holds a line break or another control character"_s.arg(name)};
    }
    refuseLoneSurrogate(value, name + u" header"_s);
    // "Name;" is libcurl's way to send a header with an empty value.
    QByteArray line = value.isEmpty() ? name.toUtf8() + ';' : name.toUtf8() + ": " + value.toUtf8();
    if (line.size() > maxHeadBytes) {
        refuseTooLong(name + u" header"_s, line.size(), maxHeadBytes);
    }
    // Lines are added, never replaced, so setting the same name twice puts two lines in the
    // request.
    m_headers.append(std::move(line));
}

void HttpRequest::send(const QByteArray& body)
{
    qsizetype head = m_url.size();
    for (const QByteArray& header : std::as_const(m_headers)) {
        // The 2 is for the line ending libcurl adds. A URL of 30 bytes with headers of 40 and 20
        // bytes counts as 30 + 42 + 22 = 94.
        head += header.size() + 2;
    }
    if (head > maxHeadBytes) {
        refuseTooLong(u"URL with the request headers"_s, head, maxHeadBytes);
    }

    const CurlLibrary& curl = curlLibrary();
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl.multi_init());
    if (!easy || !multi) {
        throw Failure{CURLE_FAILED_INIT, u"The HTTP request could not be created"_s};
    }

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto appendHeader = [&headers, &curl](const char* line) {
        // slist_append copies the line and returns the head of the list, normally the same pointer
        // as before. On null the old list is untouched and still owned by headers, so the throw
        // frees it.
        curl_slist* longer = curl.slist_append(headers.get(), line);
        if (longer == nullptr) {
            throw Failure{CURLE_OUT_OF_MEMORY, u"Out of memory"_s};
        }
        (void)headers.release();
        // The old pointer has to be released first: reset() with the pointer it already holds
        // would free the list and then keep it.
        headers.reset(longer);
    };
    for (const QByteArray& header : std::as_const(m_headers)) {
        appendHeader(header.constData());
    }
    // Only what HTTP itself needs goes out beside the caller's headers.
    appendHeader("Expect:");
    // A name with nothing after the colon tells libcurl to leave out the header it would add by
    // itself.
    appendHeader("Accept:");

    Transfer transfer;
    transfer.bounds = &m_bounds;
    transfer.cancel = m_cancel;
    transfer.lastArrival = Clock::now();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    Options options(curl, e);
    options.set(CURLOPT_ERRORBUFFER, errorBuffer, "error buffer");
    options.set(CURLOPT_URL, m_url.constData(), "URL");
    options.set(CURLOPT_POST, 1L, "POST");
    // A custom method would be repeated on every redirected request, even where a 303 asks for a
    // GET, so plain POST is left to CURLOPT_POST.
    if (m_method != "POST") {
        options.set(CURLOPT_CUSTOMREQUEST, m_method.constData(), "method");
    }
    // libcurl keeps only the pointer and does not copy the bytes, so body must stay unchanged
    // until the transfer ends. The size is given separately because the body may contain zero
    // bytes.
    options.set(CURLOPT_POSTFIELDS, body.constData(), "body");
    options.set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()), "body size");
    options.set(CURLOPT_HTTPHEADER, headers.get(), "headers");
    options.set(CURLOPT_ACCEPT_ENCODING, "", "encodings");
    options.set(CURLOPT_PROTOCOLS_STR, "http,https", "protocols");
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https", "redirect protocols");
    options.set(CURLOPT_FOLLOWLOCATION, 1L, "redirects");
    options.set(CURLOPT_MAXREDIRS, long(m_bounds.maxRedirects), "most redirects");
    // 307 and 308 keep the POST anyway; 303 asks for a GET.
    options.set(CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302),
                "POST on redirects");
    options.set(CURLOPT_CONNECTTIMEOUT_MS, long(m_bounds.connect.count()), "connect bound");
    options.set(CURLOPT_SSL_VERIFYPEER, 1L, "peer verification");
    options.set(CURLOPT_SSL_VERIFYHOST, 2L, "host verification");
    const QByteArray caFile = m_bounds.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        options.set(CURLOPT_CAINFO, caFile.constData(), "certificate authorities");
    }
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    options.set(CURLOPT_NOSIGNAL, 1L, "no signals");
    options.set(CURLOPT_WRITEFUNCTION, onBody, "body callback");
    options.set(CURLOPT_WRITEDATA, &transfer, "body callback data");
    options.set(CURLOPT_HEADERFUNCTION, onHeader, "header callback");
    options.set(CURLOPT_HEADERDATA, &transfer, "header callback data");
    options.set(CURLOPT_XFERINFOFUNCTION, onProgress, "progress callback");
    options.set(CURLOPT_XFERINFODATA, &transfer, "progress callback data");
    // Without this libcurl never calls onProgress, and the idle bound would have no effect.
    options.set(CURLOPT_NOPROGRESS, 0L, "progress");

    if (const CURLMcode added = curl.multi_add_handle(multi.get(), e); added != CURLM_OK) {
        multiFailed(curl, added, "add");
    }
    // Removes the transfer from the multi handle on every way out, a throw included.
    const std::unique_ptr<CURL, std::function<void(CURL*)>> attached(
        e, [&curl, &multi](CURL* handle) { curl.multi_remove_handle(multi.get(), handle); });
    CURLcode result = CURLE_OK;
    bool done = false;
    {
        // Lives only for this block: processEvents() below could otherwise deliver a click that
        // acts in the middle of the exchange. Input works again before any of the failures after
        // the block is thrown.
        const InputBlocker blocker(m_cancel);
        int running = 1;
        while (running > 0) {
            // Sees a request made during processEvents() in the previous round; onProgress sees
            // one made while multi_perform runs. Leaving here means there is no final message, so
            // done stays false.
            if (m_cancel != nullptr && m_cancel->requested()) {
                transfer.cancelled = true;
                break;
            }
            if (const CURLMcode performed = curl.multi_perform(multi.get(), &running);
                performed != CURLM_OK) {
                multiFailed(curl, performed, "perform");
            }
            if (running > 0) {
                // Waits for network activity for at most 10 ms, so that events and a cancel
                // request are handled soon even when the server is silent.
                if (const CURLMcode polled = curl.multi_poll(multi.get(), nullptr, 0, 10, nullptr);
                    polled != CURLM_OK) {
                    multiFailed(curl, polled, "wait");
                }
                if (QCoreApplication::instance() != nullptr) {
                    QCoreApplication::processEvents();
                }
            }
        }
        int left = 0;
        // multi_perform reports only trouble with the multi handle itself; how the transfer went
        // comes solely through this message. The result is copied because the message does not
        // outlive the removal of the handle.
        while (CURLMsg* message = curl.multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
    }

    // The flags are tested before done and result: a cancelled loop has no result, and a
    // callback's abort would otherwise show up as a vague libcurl error.
    if (transfer.cancelled) {
        throw Failure{FailureCode::Cancelled, u"The exchange was cancelled"_s};
    }
    if (transfer.tooLarge) {
        throw Failure{FailureCode::ResponseTooLarge,
                      u"The response is larger than %1 MiB"_s.arg(m_bounds.maxBodyBytes /
                                                                  (qint64(1024) * 1024))};
    }
    if (transfer.idle) {
        if (transfer.received == 0) {
            throw Failure{
                FailureCode::IdleBoundReached,
                u"Nothing arrived from the server for %1 seconds"_s.arg(seconds(m_bounds.idle))};
        }
        throw Failure{
            FailureCode::IdleBoundReached,
            u"The response did not end: %1 bytes arrived, then nothing for %2 seconds"_s.arg(
                QString::number(transfer.received), seconds(m_bounds.idle))};
    }
    if (!done) {
        throw Failure{FailureCode::TransferFailed, u"The transfer ended without a result"_s};
    }
    // No limit on the total time or the speed is set, so a libcurl timeout can only come from the
    // connect bound.
    if (result == CURLE_OPERATION_TIMEDOUT) {
        throw Failure{
            FailureCode::ConnectBoundReached,
            u"No connection to the server within %1 seconds"_s.arg(seconds(m_bounds.connect))};
    }
    // libcurl uses this code both for an answer that is not HTTP/1.x and for a redirect to a
    // refused scheme. A redirect needs a status line first, so having seen one tells the two
    // apart.
    if (result == CURLE_UNSUPPORTED_PROTOCOL && !transfer.sawStatusLine) {
        throw Failure{FailureCode::NotHttp1,
                      u"The server's answer is not HTTP/1.x: it has no status line ("_s +
                          QString::fromUtf8(errorBuffer).trimmed() + u')'};
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL) {
        throw Failure{FailureCode::SchemeNotAllowed,
                      u"Only http:// and https:// addresses can be opened, also on "
                      "redirects: "_s +
                          QString::fromUtf8(errorBuffer)};
    }
    if (result != CURLE_OK) {
        // The error buffer usually says more than the general text for the code, but it can stay
        // empty.
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        throw Failure{int(result),
                      detail.isEmpty() ? QString::fromUtf8(curl.easy_strerror(result)) : detail};
    }
    // Has to be a long, because getinfo writes one through the pointer. After redirects it holds
    // the status of the last response.
    long status = 0;
    if (const CURLcode got = curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        got != CURLE_OK) {
        throw Failure{int(got), QString::fromUtf8(curl.easy_strerror(got))};
    }
    // An error status without a body would otherwise look like a good empty answer.
    if (status >= 400 && transfer.body.isEmpty()) {
        const QString reason = transfer.reason.isEmpty() ? u"HTTP status %1"_s.arg(status)
                                                         : QString::fromUtf8(transfer.reason);
        throw Failure{int(status), reason + u" (the response was empty)"_s};
    }
    // Reached only when nothing above has thrown, so a failed send() leaves the previous response
    // in place. An error status that came with a body also ends here, and its text can be read
    // like any other.
    m_responseBody = std::move(transfer.body);
    m_contentType = std::move(transfer.contentType);
}

// Decodes anew on each call, from the raw bytes and the Content-Type of the last response.
QString HttpRequest::responseText() const
{
    return decodeResponse(m_responseBody, m_contentType);
}

#include "http_request.h"

#include "curl_library.h"
#include "input_blocker.h"
#include "response_decoding.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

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
    const HttpBounds* bounds = nullptr;
    QByteArray body;
    QByteArray contentType;
    Clock::time_point lastArrival;
    bool tooLarge = false;
    bool idle = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastArrival = Clock::now();
    if (transfer->body.size() + qint64(bytes) > transfer->bounds->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastArrival = Clock::now();
    const QByteArrayView line(data, qsizetype(bytes));
    if (line.startsWith("HTTP/")) {
        // A new response begins (after a redirect or an interim 100): only the last one counts.
        transfer->contentType.clear();
        transfer->body.clear();
    } else if (line.size() > 13 &&
               line.first(13).compare("Content-Type:", Qt::CaseInsensitive) == 0) {
        transfer->contentType = line.sliced(13).trimmed().toByteArray();
    } else if (line.size() > 15 &&
               line.first(15).compare("Content-Length:", Qt::CaseInsensitive) == 0) {
        // One buffer of the announced size, not a doubling series of copies; never more than
        // the bound, whatever a server announces.
        const qint64 length = line.sliced(15).trimmed().toLongLong();
        if (length > 0 && length <= transfer->bounds->maxBodyBytes) {
            transfer->body.reserve(qsizetype(length));
        }
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(user);
    if (Clock::now() - transfer->lastArrival > transfer->bounds->idle) {
        transfer->idle = true;
        return 1; // ends the transfer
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

QString seconds(std::chrono::milliseconds bound)
{
    return QString::number(double(bound.count()) / 1000.0);
}

} // namespace

HttpRequest::HttpRequest(HttpBounds bounds) : m_bounds(std::move(bounds)) {}

void HttpRequest::open(const QString& method, const QString& url, bool async)
{
    Q_ASSERT(!async);
    Q_UNUSED(async);
    if (holdsControlCharacter(url)) {
        throw Failure{FailureCode::ControlCharacter,
                      u"The URL holds a line break or another control character"_s};
    }
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        throw Failure{FailureCode::SchemeNotAllowed,
                      u"Only http:// and https:// addresses can be opened: "_s + url};
    }
    m_method = method.toUtf8();
    m_url = url.toUtf8();
}

void HttpRequest::setRequestHeader(const QString& name, const QString& value)
{
    if (holdsControlCharacter(name) || holdsControlCharacter(value)) {
        throw Failure{FailureCode::ControlCharacter,
                      u"The %1 header holds a line break or another control character"_s.arg(name)};
    }
    // "Name;" is libcurl's way to send a header with an empty value.
    m_headers.append(value.isEmpty() ? name.toUtf8() + ';' : name.toUtf8() + ": " + value.toUtf8());
}

void HttpRequest::send(const QByteArray& body)
{
    const CurlLibrary& curl = curlLibrary();
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl.multi_init());
    if (!easy || !multi) {
        throw Failure{CURLE_FAILED_INIT, u"The HTTP request could not be created"_s};
    }

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto appendHeader = [&headers, &curl](const char* line) {
        headers.reset(curl.slist_append(headers.release(), line));
    };
    for (const QByteArray& header : std::as_const(m_headers)) {
        appendHeader(header.constData());
    }
    // Only what HTTP itself needs goes out beside the caller's headers.
    appendHeader("Expect:");
    appendHeader("Accept:");

    Transfer transfer;
    transfer.bounds = &m_bounds;
    transfer.lastArrival = Clock::now();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    curl.easy_setopt(e, CURLOPT_URL, m_url.constData());
    curl.easy_setopt(e, CURLOPT_POST, 1L);
    if (m_method != "POST") {
        curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, m_method.constData());
    }
    curl.easy_setopt(e, CURLOPT_POSTFIELDS, body.constData());
    curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl.easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(e, CURLOPT_MAXREDIRS, long(m_bounds.maxRedirects));
    // 307 and 308 keep the POST anyway; 303 asks for a GET.
    curl.easy_setopt(e, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_bounds.connect.count()));
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_bounds.caFile.isEmpty()) {
        curl.easy_setopt(e, CURLOPT_CAINFO, m_bounds.caFile.toLocal8Bit().constData());
    }
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl.easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl.easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    curl.multi_add_handle(multi.get(), e);
    CURLcode result = CURLE_OK;
    {
        const InputBlocker blocker;
        int running = 1;
        while (running > 0) {
            if (curl.multi_perform(multi.get(), &running) != CURLM_OK) {
                break;
            }
            if (running > 0) {
                curl.multi_poll(multi.get(), nullptr, 0, 10, nullptr);
                if (QCoreApplication::instance() != nullptr) {
                    QCoreApplication::processEvents();
                }
            }
        }
        int left = 0;
        while (CURLMsg* message = curl.multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
            }
        }
    }
    curl.multi_remove_handle(multi.get(), e);

    if (transfer.tooLarge) {
        throw Failure{FailureCode::ResponseTooLarge,
                      u"The response is larger than %1 MiB"_s.arg(m_bounds.maxBodyBytes /
                                                                  (qint64(1024) * 1024))};
    }
    if (transfer.idle) {
        throw Failure{
            FailureCode::IdleBoundReached,
            u"Nothing arrived from the server for %1 seconds"_s.arg(seconds(m_bounds.idle))};
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        throw Failure{
            FailureCode::ConnectBoundReached,
            u"No connection to the server within %1 seconds"_s.arg(seconds(m_bounds.connect))};
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL) {
        throw Failure{FailureCode::SchemeNotAllowed,
                      u"Only http:// and https:// addresses can be opened, also on "
                      "redirects: "_s +
                          QString::fromUtf8(errorBuffer)};
    }
    if (result != CURLE_OK) {
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        throw Failure{int(result),
                      detail.isEmpty() ? QString::fromUtf8(curl.easy_strerror(result)) : detail};
    }
    long status = 0;
    curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    m_responseBody = std::move(transfer.body);
    m_contentType = std::move(transfer.contentType);
}

QString HttpRequest::responseText() const
{
    return decodeResponse(m_responseBody, m_contentType);
}

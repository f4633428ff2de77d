/*
 * Runs one HTTP request at a time and turns what libcurl reports into signals. start() prepares
 * sign-in and calls run(), which builds the handles; sockets and the curl timer then enter through
 * socketAction(), and afterAction() signals what the callbacks gathered in m_running. A result
 * goes to finish(), which follows a redirect, asks the user, repeats the request, or ends with
 * finished() or fail(). Because a receiver can end or replace the exchange inside a signal,
 * m_running and m_serial are checked again after each signal that more work follows.
 */
#include "exchange.h"

#include "exchange_checks.h"
#include "exchange_running.h"
#include "exchange_sign_in.h"

#include <algorithm>
#include <curl/curl.h>
#include <utility>

using namespace Qt::StringLiterals;
using namespace ExchangeInternals;

namespace {

// A host written as an IPv4 or IPv6 address, for which no service ticket can exist.
bool isAddress(const QString& host)
{
    if (host.contains(u':')) {
        return true;
    }
    return !host.isEmpty() && std::all_of(host.cbegin(), host.cend(), [](QChar c) {
        return c == u'.' || (c >= u'0' && c <= u'9');
    });
}

// Signing in with Negotiate and still refused: libcurl found no ticket to offer (it sends
// nothing when the system has none, and a refused ticket is not something the user can mend
// here either).
std::optional<Failure> missingTicket(const std::optional<QString>& negotiateHost, long status)
{
    // Only a 401 counts: a 407 comes from the proxy and says nothing about the ticket for this
    // host.
    if (!negotiateHost || status != 401) {
        return std::nullopt;
    }
    return ownFailure(isAddress(*negotiateHost) ? FailureText::NoKerberosTicketForAddress
                                                : FailureText::NoKerberosTicket,
                      {*negotiateHost});
}

QString seconds(std::chrono::milliseconds bound)
{
    // 1500 ms reads "1.5" and 30000 ms reads "30", with no trailing zeros.
    return QString::number(double(bound.count()) / 1000.0);
}

} // namespace

Exchange::Exchange(HttpBounds bounds, QObject* parent)
    : QObject(parent), m_bounds(std::move(bounds))
{
    m_curlTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT in place of a socket tells libcurl that its timeout has passed, not that
    // a socket is ready.
    connect(&m_curlTimer, &QTimer::timeout, this,
            [this] { socketAction(qintptr(CURL_SOCKET_TIMEOUT), 0); });
    connect(&m_idleTimer, &QTimer::timeout, this, &Exchange::checkIdle);
    m_refusalTimer.setSingleShot(true);
    m_refusalTimer.setInterval(0);
    connect(&m_refusalTimer, &QTimer::timeout, this, [this] {
        if (m_refusal) {
            // fail() takes its argument by value: the copy outlives m_refusal, which end() resets
            // before the signal goes out.
            fail(*m_refusal);
        }
    });
}

Exchange::~Exchange()
{
    end();
}

bool Exchange::isRunning() const
{
    // A refusal waiting for the event loop and a question out to the user count as running even
    // without handles, so that cancel() and start() can end them.
    return m_running != nullptr || m_refusal.has_value() || m_asking || m_tlsFailure.has_value();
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
    // Before run(), which stores its own copy of the request: what sign-in adds here has to be in
    // that copy.
    prepareSignIn(request);
    run(request);
}

void Exchange::run(const ExchangeRequest& request)
{
    // A new number for each run, so a signal loop still on the stack from an earlier run sees that
    // it is no longer the present one.
    ++m_serial;
    m_request = request;
    m_redirectsElsewhere = 0;
    std::optional<Failure> refusal = failureOf([&] {
        m_running = std::make_unique<ExchangeRunning>(
            ExchangeRunning::Host{
                *this, m_curlTimer, m_bounds, keepsBody(), m_sink,
                [this](qintptr socket, int events) { socketAction(socket, events); }},
            curlLibrary());
        m_running->setUp(request);
    });
    if (!refusal) {
        m_idleTimer.start(m_bounds.idle);
        return;
    }
    end(); // the handles made so far go quietly
    refuse(std::move(*refusal));
}

void Exchange::refuse(Failure failure)
{
    if (isRunning()) {
        cancel();
    }
    // Nothing goes out: the failure comes from the event loop.
    ++m_serial;
    failure.notSent = true;
    // From here isRunning() is true until the timer fires or the exchange is cancelled.
    m_refusal = std::move(failure);
    m_refusalTimer.start();
}

void Exchange::cancel()
{
    if (!isRunning()) {
        return;
    }
    fail(ownFailure(FailureText::Cancelled));
}

// Emits nothing and may be called when nothing runs. References into *m_running are dead
// afterwards, so callers copy or move out what they still need first.
void Exchange::end()
{
    m_curlTimer.stop();
    m_idleTimer.stop();
    m_refusalTimer.stop();
    m_running.reset();
    m_refusal.reset();
    m_asking = false;
    m_signIn.reset(); // the credentials it holds are wiped
    endTls();
}

void Exchange::fail(Failure failure)
{
    failure.description = withoutPasswords(failure.description);
    end();
    // Cleared before the signal, not after: a receiver may start another exchange from its slot,
    // and a later clearing would wipe the new request.
    m_request = {}; // its credentials go with the exchange
    Q_EMIT failed(failure);
}

void Exchange::socketAction(qintptr socket, int events)
{
    // A timer or socket event may still arrive after the exchange has ended.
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
    ExchangeRunning& running = *m_running;
    std::optional<CURLcode> result;
    int queued = 0;
    // The queue is read to its end and the result copied out at once, as a message does not
    // outlive later calls on the handle.
    while (CURLMsg* message = running.curl.multi_info_read(running.multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
        }
    }

    // What the callbacks gathered, signalled now that curl has returned. A receiver may end the
    // exchange (or start another): the serial tells.
    const quint64 serial = m_serial;
    const auto goesOn = [this, serial] { return m_running && serial == m_serial; };
    // Counters rather than a flag: if two heads completed within one action, headsDone is 2 ahead
    // and one signal goes out, carrying the latest head.
    if (running.headsDone != running.headsSignalled) {
        running.headsSignalled = running.headsDone;
        running.generationSignalled = running.bodyGeneration;
        running.bodySignalled = 0;
        running.startSinkBody();
        Q_EMIT headReceived(running.response.status, running.response.statusLine,
                            running.response.contentType);
        if (!goesOn()) {
            return;
        }
    }
    // The body began anew without a head to signal. An offset of 500 from the old body would hide
    // the first 500 bytes of the new one.
    if (running.generationSignalled != running.bodyGeneration) {
        running.generationSignalled = running.bodyGeneration;
        running.bodySignalled = 0;
    }
    if (running.headDone && running.response.body.size() > running.bodySignalled) {
        QByteArray& body = running.response.body;
        // With 500 bytes held and 300 signalled, the chunk is the last 200. It is a view into
        // body, valid only during the signal; the offset moves on first because running may be
        // gone when the signal returns.
        const QByteArrayView chunk = QByteArrayView(body).sliced(running.bodySignalled);
        running.bodySignalled = body.size();
        Q_EMIT dataReceived(chunk);
        if (!goesOn()) {
            return;
        }
        if (!keepsBody()) {
            // Let go, the room kept for the next pieces.
            body.resize(0);
            running.bodySignalled = 0;
        }
    }
    if (running.paused && !result) {
        // What came has been handed on: libcurl delivers what it kept and reads on when its
        // timer next fires.
        running.paused = false;
        if (const CURLcode code = running.curl.easy_pause(running.easy.get(), CURLPAUSE_CONT);
            code != CURLE_OK) {
            finish(int(code));
            return;
        }
    }
    const Clock::time_point now = Clock::now();
    // The end of the transfer passes over the interval, so the final counts are signalled even
    // right after an earlier progress().
    if (result || now - running.lastProgress >= progressInterval) {
        running.lastProgress = now;
        Q_EMIT progress(running.bodyBytes, running.sent);
        if (!goesOn()) {
            return;
        }
    }
    // Last, once the head, data and progress are out, since finish() may destroy running. No
    // transfer left and no result would otherwise leave the exchange waiting without an end.
    if (result) {
        finish(int(*result));
    } else if (stillRunning == 0) {
        fail(ownFailure(FailureText::TransferEndedWithoutResult));
    }
}

void Exchange::finish(int curlResult)
{
    const ExchangeRunning& running = *m_running;
    const CURLcode result = CURLcode(curlResult);
    // Comes first, as a redirect followed here is no outcome to report. On true, running may
    // already be replaced and is not touched again.
    if (followElsewhere()) {
        return;
    }
    // The flags set during the transfer are read before the result code, so the failure names the
    // cause recorded there whatever code libcurl ended with.
    if (running.outOfMemory) {
        fail(outOfMemory());
        return;
    }
    if (running.tooLarge) {
        // Whole mebibytes, rounded down: a bound of 67108864 bytes reads "64".
        fail(ownFailure(FailureText::ResponseTooLarge,
                        {QString::number(m_bounds.maxBodyBytes / (qint64(1024) * 1024))}));
        return;
    }
    if (running.trailersTooLarge) {
        fail(ownFailure(FailureText::TrailersTooLarge,
                        {QString::number(maxResponseHeadBytes / 1024)}));
        return;
    }
    // Reported as the connect bound, because the idle bound has its own timer and fails through
    // checkIdle() instead.
    if (result == CURLE_OPERATION_TIMEDOUT) {
        fail(ownFailure(FailureText::ConnectBoundReached, {seconds(m_bounds.connect)}));
        return;
    }
    const QString detail = QString::fromUtf8(running.errorBuffer).trimmed();
    // libcurl refuses some lengths (a negative one) before the head reaches us.
    if (running.contentLengthUnreadable ||
        (result == CURLE_WEIRD_SERVER_REPLY && detail.startsWith(u"Invalid Content-Length"))) {
        fail(ownFailure(FailureText::ContentLengthUnreadable));
        return;
    }
    // libcurl keeps a line of the head in a buffer of CURL_MAX_HTTP_HEADER bytes, and a trailer
    // line in one of its own, and tells of a longer line as if memory had run out.
    if (result == CURLE_OUT_OF_MEMORY && detail.isEmpty() && !running.headDone) {
        fail(ownFailure(FailureText::HeaderLineTooLong,
                        {QString::number(CURL_MAX_HTTP_HEADER / 1024)}));
        return;
    }
    // Here and above, libcurl's own wording tells the cases apart. With other wording the failure
    // falls through to the general branch below, which shows the text as it came.
    if (result == CURLE_RECV_ERROR && running.headDone &&
        detail == u"Out of memory in chunked-encoding") {
        fail(ownFailure(FailureText::TrailerLineTooLong));
        return;
    }
    // One code, two causes: with no status line seen the reply was not HTTP/1; with one seen, a
    // redirect led to a scheme that is not allowed.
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
        Failure failure{int(result), detail.isEmpty()
                                         ? QString::fromUtf8(running.curl.easy_strerror(result))
                                         : detail};
        failure.tls = tlsRefusal(result, running.clientCertificateAsked);
        // Read now, while the handle exists: fail() destroys it.
        if (failure.tls == TlsRefusal::Untrusted) {
            (void)running.curl.easy_getinfo(running.easy.get(), CURLINFO_SSL_VERIFYRESULT,
                                            &failure.verifyResult);
        }
        // True means the exchange goes on from the user's answer, so no failure is signalled yet.
        if (askAboutTls(failure)) {
            return;
        }
        fail(failure);
        return;
    }
    long status = 0;
    if (const CURLcode got =
            running.curl.easy_getinfo(running.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        got != CURLE_OK) {
        fail(Failure{int(got), QString::fromUtf8(running.curl.easy_strerror(got))});
        return;
    }
    if (std::optional<Failure> noTicket = missingTicket(running.negotiateHost, status)) {
        fail(*std::move(noTicket));
        return;
    }
    // Moved out through m_running, since running is const, and before end() destroys it. The
    // sign-in step comes before end() too, which drops the sign-in state.
    ExchangeResponse response = std::move(m_running->response);
    response.status = int(status);
    response.bodyBytes = running.bodyBytes;
    if (signInAgain(response)) {
        return;
    }
    end();
    m_request = {};
    Q_EMIT finished(response);
}

void Exchange::checkIdle()
{
    if (!m_running) {
        return;
    }
    ExchangeRunning& running = *m_running;
    const auto quiet =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - running.lastActivity);
    // The timer is not restarted for each byte; it measures when it fires. With a bound of 60 s
    // and the last activity 45 s ago, it is set again for the remaining 15 s.
    if (quiet < m_bounds.idle) {
        m_idleTimer.start(qMax(std::chrono::milliseconds(1), m_bounds.idle - quiet));
        return;
    }
    // What curl counted as sent, which may be past what the last progress callback saw.
    curl_off_t uploaded = 0;
    // The larger count is kept, so the failure does not report fewer bytes sent than libcurl knows
    // of.
    if (running.curl.easy_getinfo(running.easy.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded) ==
            CURLE_OK &&
        qint64(uploaded) > running.sent) {
        running.sent = qint64(uploaded);
    }
    fail(idleFailure(running.received, running.sent, running.body.size(), m_bounds.idle));
}

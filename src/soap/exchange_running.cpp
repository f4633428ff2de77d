#include "exchange_running.h"

#include "exchange_checks.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <new>
#include <openssl/ssl.h>

using namespace Qt::StringLiterals;
using namespace ExchangeInternals;

void ExchangeInternals::multiFailed(const CurlLibrary& curl, CURLMcode code, const char* step)
{
    throw ownFailure(FailureText::TransferFailed,
                     {QString::fromLatin1(step), QString::fromUtf8(curl.multi_strerror(code))});
}

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* running = static_cast<ExchangeRunning*>(user);
    const size_t bytes = size * count;
    QByteArray& body = running->response.body;
    // (A body given to a sink is never gathered, so it never pauses.)
    if (!running->host.keepsBody && !running->compressed && body.size() >= mostBodyHeld) {
        // libcurl keeps these bytes and hands them over again once resumed.
        running->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    running->lastActivity = Clock::now();
    running->received += qint64(bytes);
    if (running->bodyBytes + qint64(bytes) > running->host.bounds.maxBodyBytes) {
        running->tooLarge = true;
        return 0; // ends the transfer
    }
    try {
        if (BodySink* sink = running->host.sink) {
            // Read in libcurl's buffer.
            running->startSinkBody();
            sink->feed(QByteArrayView(data, qsizetype(bytes)));
        } else {
            body.append(data, qsizetype(bytes));
        }
    } catch (const std::bad_alloc&) {
        running->outOfMemory = true;
        return 0;
    }
    running->bodyBytes += qint64(bytes);
    return bytes;
}

// Whether line is the field named (with its colon), in any case.
bool isField(QByteArrayView line, QByteArrayView field)
{
    return line.size() > field.size() &&
           line.first(field.size()).compare(field, Qt::CaseInsensitive) == 0;
}

void takeHeaderLine(ExchangeRunning& running, QByteArrayView line)
{
    ExchangeResponse& response = running.response;
    if (line.startsWith("HTTP/")) {
        // A new response begins (after a redirect or an interim 100): only the last one counts.
        response.contentType.clear();
        running.compressed = false;
        response.serviceChallenge = {};
        response.proxyChallenge = {};
        running.location.clear();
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
    } else if (isField(line, serviceChallengeField)) {
        readChallenges(line.sliced(serviceChallengeField.size()).trimmed(),
                       response.serviceChallenge);
    } else if (isField(line, proxyChallengeField)) {
        readChallenges(line.sliced(proxyChallengeField.size()).trimmed(), response.proxyChallenge);
    } else if (isField(line, contentEncodingField)) {
        running.compressed = line.sliced(contentEncodingField.size())
                                 .trimmed()
                                 .compare("identity", Qt::CaseInsensitive) != 0;
    } else if (isField(line, locationField)) {
        running.location = line.sliced(locationField.size()).trimmed().toByteArray();
    } else if (isField(line, contentTypeField)) {
        response.contentType = line.sliced(contentTypeField.size()).trimmed().toByteArray();
    } else if (isField(line, contentLengthField)) {
        // One buffer of the announced size, not a doubling series of copies; never more than
        // the bound, whatever a server announces.
        const QByteArrayView value = line.sliced(contentLengthField.size()).trimmed();
        const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        bool fits = false;
        const qint64 length = digits ? value.toLongLong(&fits) : 0;
        if (!fits) {
            // Beyond 64 bits or not a number: the body's end cannot be known.
            running.contentLengthUnreadable = true;
            return;
        }
        if (length > 0 && length <= running.host.bounds.maxBodyBytes) {
            running.announced = length;
            if (running.host.keepsBody) {
                response.body.reserve(qsizetype(length));
            }
        }
    }
}

// At the end of a redirect's head: where it leads, when that is another place and the trust
// holds choices for single places.
QString redirectElsewhere(const ExchangeRunning& running)
{
    const std::shared_ptr<const TlsTrust>& trust = running.host.bounds.trust;
    const int status = running.response.status;
    if (!trust || !trust->holdsPlaces() || status < 300 || status > 399 ||
        running.location.isEmpty()) {
        return {};
    }
    const char* effective = nullptr;
    if (running.curl.easy_getinfo(running.easy.get(), CURLINFO_EFFECTIVE_URL, &effective) !=
            CURLE_OK ||
        effective == nullptr) {
        return {};
    }
    const QUrl here(QString::fromUtf8(effective));
    const QString target = here.resolved(QUrl(QString::fromUtf8(running.location))).toString();
    return tlsPlace(target) == tlsPlace(here.toString()) ? QString() : target;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* running = static_cast<ExchangeRunning*>(user);
    const size_t bytes = size * count;
    running->lastActivity = Clock::now();
    running->received += qint64(bytes);
    const bool inHead = !running->headDone;
    try {
        takeHeaderLine(*running, QByteArrayView(data, qsizetype(bytes)));
    } catch (const std::bad_alloc&) {
        running->outOfMemory = true;
        return 0;
    }
    if (running->contentLengthUnreadable) {
        return 0;
    }
    if (inHead && running->headDone) {
        running->redirectElsewhere = redirectElsewhere(*running);
        if (!running->redirectElsewhere.isEmpty()) {
            return 0;
        }
    }
    if (running->trailerBytes > maxResponseHeadBytes) {
        running->trailersTooLarge = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto* running = static_cast<ExchangeRunning*>(user);
    // Bytes taken by the server count as activity as bytes that arrive do.
    if (qint64(uploaded) > running->sent) {
        running->sent = qint64(uploaded);
        running->lastActivity = Clock::now();
    }
    return 0;
}

int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    static_cast<ExchangeRunning*>(user)->watch(socket, what);
    return 0;
}

// OpenSSL asks this when the server requests a client certificate and none was set: noted, so
// that the handshake's end is told apart from other failures, and none is sent.
int onCertificateRequest(SSL* ssl, X509**, EVP_PKEY**)
{
    auto* running = static_cast<ExchangeRunning*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (running != nullptr) {
        running->clientCertificateAsked = true;
    }
    return 0;
}

CURLcode onTlsContext(CURL*, void* context, void* user)
{
    auto* tls = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_app_data(tls, user);
    SSL_CTX_set_client_cert_cb(tls, onCertificateRequest);
    return CURLE_OK;
}

} // namespace

ExchangeRunning::~ExchangeRunning()
{
    if (attached) {
        // Nothing is left to do when removal fails: the handles are freed next all the same.
        (void)curl.multi_remove_handle(multi.get(), easy.get());
    }
    easy.reset();
    multi.reset();
    for (QByteArray* secret : {&serviceUser, &servicePassword, &proxyUser, &proxyPassword}) {
        wipeBytes(*secret);
    }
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
void ExchangeRunning::set(CURLoption option, Value value, const char* name)
{
    const CURLcode result = curl.easy_setopt(easy.get(), option, value);
    if (result != CURLE_OK) {
        throw Failure{int(result), u"The HTTP request could not be set up (%1): %2"_s.arg(
                                       QString::fromLatin1(name),
                                       QString::fromUtf8(curl.easy_strerror(result)))};
    }
}

void ExchangeRunning::startSinkBody()
{
    if (host.sink != nullptr && generationFed != bodyGeneration) {
        generationFed = bodyGeneration;
        host.sink->startBody(response.contentType, announced);
    }
}

void ExchangeRunning::watch(curl_socket_t socket, int what)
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
        auto* made = new QSocketNotifier(qintptr(socket), type, &host.context);
        QObject::connect(made, &QSocketNotifier::activated, &host.context,
                         [action = host.socketAction, socket, events] { action(socket, events); });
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

namespace {

unsigned long curlAuth(AuthScheme scheme)
{
    switch (scheme) {
    case AuthScheme::Basic:
        return CURLAUTH_BASIC;
    case AuthScheme::Digest:
        return CURLAUTH_DIGEST;
    case AuthScheme::Ntlm:
        return CURLAUTH_NTLM;
    case AuthScheme::Negotiate:
        return CURLAUTH_NEGOTIATE;
    }
    return CURLAUTH_NONE;
}

} // namespace

void ExchangeRunning::setUpLogins(const ExchangeRequest& request)
{
    const QUrl address(request.url);
    if (request.serviceLogin && address.userInfo().isEmpty()) {
        const Credentials& login = *request.serviceLogin;
        set(CURLOPT_HTTPAUTH, curlAuth(login.scheme), "sign-in scheme");
        // Negotiate takes the system's ticket; libcurl signs in only with a user name set,
        // so it gets an empty one.
        serviceUser = login.curlUser().toUtf8();
        servicePassword = login.password.toUtf8();
        set(CURLOPT_USERNAME, serviceUser.constData(), "user name");
        set(CURLOPT_PASSWORD, servicePassword.constData(), "password");
        if (login.scheme == AuthScheme::Negotiate) {
            negotiateHost = address.host();
        }
    }
    if (request.proxyLogin) {
        const Credentials& login = *request.proxyLogin;
        set(CURLOPT_PROXYAUTH, curlAuth(login.scheme), "proxy sign-in scheme");
        proxyUser = login.curlUser().toUtf8();
        proxyPassword = login.password.toUtf8();
        set(CURLOPT_PROXYUSERNAME, proxyUser.constData(), "proxy user name");
        set(CURLOPT_PROXYPASSWORD, proxyPassword.constData(), "proxy password");
    }
}

void ExchangeRunning::setUp(const ExchangeRequest& request)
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
    const HttpBounds& bounds = host.bounds;
    set(CURLOPT_MAXREDIRS, long(bounds.maxRedirects), "most redirects");
    set(CURLOPT_CONNECTTIMEOUT_MS, long(bounds.connect.count()), "connect bound");
    set(CURLOPT_SSL_VERIFYPEER, 1L, "peer verification");
    set(CURLOPT_SSL_VERIFYHOST, 2L, "host verification");
    caFile = bounds.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        set(CURLOPT_CAINFO, caFile.constData(), "certificate authorities");
    }
    setUpLogins(request);
    setUpTls(tlsPlace(request.url));
    set(CURLOPT_NOSIGNAL, 1L, "no signals");
    set(CURLOPT_BUFFERSIZE, receiveBufferBytes, "receive buffer");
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
    setMulti(CURLMOPT_TIMERFUNCTION, restartCurlTimer, "timer callback");
    setMulti(CURLMOPT_TIMERDATA, &host.curlTimer, "timer callback data");

    lastActivity = Clock::now();
    lastProgress = lastActivity;
    if (const CURLMcode added = curl.multi_add_handle(multi.get(), easy.get()); added != CURLM_OK) {
        multiFailed(curl, added, "add");
    }
    attached = true;
}

void ExchangeRunning::setUpTls(const QString& place)
{
    set(CURLOPT_SSL_CTX_FUNCTION, onTlsContext, "TLS set-up");
    set(CURLOPT_SSL_CTX_DATA, this, "TLS set-up data");
    const std::shared_ptr<const TlsTrust>& trust = host.bounds.trust;
    if (!trust) {
        return;
    }
    pin = trust->trustedKey(place);
    if (!pin.isEmpty()) {
        // The key alone is checked there: the user trusted it as it is.
        set(CURLOPT_PINNEDPUBLICKEY, pin.constData(), "trusted key");
        set(CURLOPT_SSL_VERIFYPEER, 0L, "peer verification");
        set(CURLOPT_SSL_VERIFYHOST, 0L, "host verification");
    }
    if (!trust->authorities().isEmpty()) {
        // libcurl's OpenSSL backend reads an authorities blob in place of its bundle file: the
        // blob holds the system's authorities and the user's together.
        const char* systemFile = nullptr;
        if (caFile.isEmpty()) {
            (void)curl.easy_getinfo(easy.get(), CURLINFO_CAINFO, &systemFile);
        }
        QFile system(QString::fromLocal8Bit(caFile.isEmpty() ? systemFile : caFile.constData()));
        if (system.open(QIODevice::ReadOnly)) {
            authorities = system.readAll();
            authorities += '\n';
        }
        authorities += trust->authorities();
        curl_blob blob{authorities.data(), size_t(authorities.size()), CURL_BLOB_NOCOPY};
        set(CURLOPT_CAINFO_BLOB, &blob, "certificate authorities");
    }
    clientCertificate = trust->clientCertificate(place);
    if (clientCertificate) {
        // Not copied by libcurl: the only copy is cleared when the last exchange drops it.
        curl_blob certificate{const_cast<char*>(clientCertificate->certificatePem.data()),
                              clientCertificate->certificatePem.size(), CURL_BLOB_NOCOPY};
        curl_blob key{const_cast<char*>(clientCertificate->keyPem.data()),
                      clientCertificate->keyPem.size(), CURL_BLOB_NOCOPY};
        set(CURLOPT_SSLCERT_BLOB, &certificate, "client certificate");
        set(CURLOPT_SSLCERTTYPE, "PEM", "client certificate type");
        set(CURLOPT_SSLKEY_BLOB, &key, "client key");
        set(CURLOPT_SSLKEYTYPE, "PEM", "client key type");
    }
}

/*
 * Connects to a server with libcurl's multi interface, without verifying its certificate, and
 * reads the chain it presents. start() sets up a Running and adds its handle; from then on
 * m_curlTimer and the socket notifiers, which libcurl asks for through callbacks, lead to
 * socketAction(), and afterAction() looks whether the connection is done. The result is copied out
 * and the Running destroyed before a signal is emitted. All of it happens on the thread of the
 * probe's event loop.
 */
#include "certificate_probe.h"

#include "curl_library.h"

#include <QHash>
#include <QSocketNotifier>

#include <utility>

using namespace Qt::StringLiterals;

// What libcurl holds for one probe, released together. libcurl keeps its address as callback data
// and writes to errorBuffer, so it can be neither copied nor moved.
struct CertificateProbe::Running {
    explicit Running(const CurlLibrary& library) : curl(library) {}
    ~Running()
    {
        // The easy handle must leave the multi handle before either is cleaned up; after a start
        // that failed halfway it may never have been added. The notifiers go last, so that an
        // onSocket() call during the cleanup still finds their table.
        if (attached) {
            (void)curl.multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl.easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl.multi_cleanup(multi);
        }
        for (QSocketNotifier* notifier : std::as_const(notifiers)) {
            drop(notifier);
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    const CurlLibrary& curl;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool attached = false;
    QByteArray url;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Read and write notifiers of each socket, keyed by socket and direction.
    QHash<std::pair<curl_socket_t, int>, QSocketNotifier*> notifiers;
    CertificateProbe* owner = nullptr;

    // It may be the one whose signal is being handled now.
    static void drop(QSocketNotifier* notifier)
    {
        // The table gives null for a direction that was never watched. Disabling takes effect at
        // once, while the deletion waits for the event loop.
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }

    void watch(curl_socket_t socket, int what)
    {
        if (what == CURL_POLL_REMOVE) {
            // The socket's number may come again for another socket.
            for (const int event : {CURL_CSELECT_IN, CURL_CSELECT_OUT}) {
                drop(notifiers.take({socket, event}));
            }
            return;
        }
        const struct {
            QSocketNotifier::Type type;
            int event;
            bool wanted;
        } directions[] = {{QSocketNotifier::Read, CURL_CSELECT_IN, (what & CURL_POLL_IN) != 0},
                          {QSocketNotifier::Write, CURL_CSELECT_OUT, (what & CURL_POLL_OUT) != 0}};
        for (const auto& direction : directions) {
            // An unwanted direction gets a null entry, and a notifier once made is kept and
            // switched on or off. CURL_POLL_IN makes the read notifier; a later CURL_POLL_OUT
            // disables it and makes the write one.
            QSocketNotifier*& notifier = notifiers[{socket, direction.event}];
            if (notifier == nullptr && direction.wanted) {
                notifier = new QSocketNotifier(qintptr(socket), direction.type, owner);
                QObject::connect(notifier, &QSocketNotifier::activated, owner,
                                 [probe = owner, socket, event = direction.event] {
                                     probe->socketAction(qintptr(socket), event);
                                 });
            }
            if (notifier != nullptr) {
                notifier->setEnabled(direction.wanted);
            }
        }
    }
};

namespace {

int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    static_cast<CertificateProbe::Running*>(user)->watch(socket, what);
    return 0;
}

// Call it while the easy handle lives, since the list read here belongs to that handle. Each
// certificate is a list of "name:value" fields, of which the one named Cert holds the certificate
// itself; its five-character prefix is cut off. A certificate that cannot be read is left out, and
// the others keep their order.
QList<CertificateDetails> chainOf(const CurlLibrary& curl, CURL* easy)
{
    QList<CertificateDetails> chain;
    curl_certinfo* info = nullptr;
    if (curl.easy_getinfo(easy, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr) {
        return chain;
    }
    for (int i = 0; i < info->num_of_certs; ++i) {
        for (const curl_slist* field = info->certinfo[i]; field != nullptr; field = field->next) {
            const QByteArrayView line(field->data);
            if (line.startsWith("Cert:")) {
                if (std::optional<CertificateDetails> read = readCertificate(line.sliced(5))) {
                    chain << *read;
                }
            }
        }
    }
    return chain;
}

} // namespace

CertificateProbe::CertificateProbe(QObject* parent) : QObject(parent)
{
    m_curlTimer.setSingleShot(true);
    connect(&m_curlTimer, &QTimer::timeout, this,
            [this] { socketAction(qintptr(CURL_SOCKET_TIMEOUT), 0); });
}

CertificateProbe::~CertificateProbe() = default;

void CertificateProbe::start(const QString& url, const HttpBounds& bounds)
{
    cancel();
    const std::optional<Failure> failure = failureOf([&] {
        const CurlLibrary& curl = curlLibrary();
        m_running = std::make_unique<Running>(curl);
        Running& running = *m_running;
        running.owner = this;
        running.url = url.toUtf8();
        running.multi = curl.multi_init();
        running.easy = curl.easy_init();
        if (running.multi == nullptr || running.easy == nullptr) {
            throw Failure{CURLE_FAILED_INIT, u"The HTTP request could not be created"_s};
        }
        // libcurl reads each value as the type its option calls for, without conversion, so
        // numbers must be passed as long: 1L, not 1.
        const auto set = [&](CURLoption option, auto value) {
            if (const CURLcode code = curl.easy_setopt(running.easy, option, value);
                code != CURLE_OK) {
                throw Failure{int(code), QString::fromUtf8(curl.easy_strerror(code))};
            }
        };
        set(CURLOPT_ERRORBUFFER, running.errorBuffer);
        set(CURLOPT_URL, running.url.constData());
        set(CURLOPT_PROTOCOLS_STR, "https");
        // The handshake alone, to read the chain: nothing of HTTP is sent.
        set(CURLOPT_CONNECT_ONLY, 1L);
        set(CURLOPT_CERTINFO, 1L);
        set(CURLOPT_SSL_VERIFYPEER, 0L);
        set(CURLOPT_SSL_VERIFYHOST, 0L);
        set(CURLOPT_CONNECTTIMEOUT_MS, long(bounds.connect.count()));
        set(CURLOPT_NOSIGNAL, 1L);
        (void)curl.multi_setopt(running.multi, CURLMOPT_SOCKETFUNCTION, onSocket);
        (void)curl.multi_setopt(running.multi, CURLMOPT_SOCKETDATA, &running);
        (void)curl.multi_setopt(running.multi, CURLMOPT_TIMERFUNCTION, restartCurlTimer);
        (void)curl.multi_setopt(running.multi, CURLMOPT_TIMERDATA, &m_curlTimer);
        // The callbacks are set before this call because adding the handle makes libcurl ask for a
        // timeout. When m_curlTimer fires, the first socketAction() starts the connection.
        if (const CURLMcode added = curl.multi_add_handle(running.multi, running.easy);
            added != CURLM_OK) {
            throw Failure{CURLE_FAILED_INIT, QString::fromUtf8(curl.multi_strerror(added))};
        }
        running.attached = true;
    });
    if (failure) {
        m_running.reset();
        // Queued, so that failed() arrives after start() has returned, as it does for a failure
        // met later.
        QMetaObject::invokeMethod(
            this, [this, failed = *failure] { Q_EMIT this->failed(failed); }, Qt::QueuedConnection);
    }
}

void CertificateProbe::cancel()
{
    m_curlTimer.stop();
    m_running.reset();
}

void CertificateProbe::socketAction(qintptr socket, int events)
{
    // A timeout or a socket's event may still arrive after the probe has ended.
    if (!m_running) {
        return;
    }
    int stillRunning = 0;
    (void)m_running->curl.multi_socket_action(m_running->multi, curl_socket_t(socket), events,
                                              &stillRunning);
    afterAction();
}

void CertificateProbe::afterAction()
{
    Running& running = *m_running;
    int left = 0;
    while (CURLMsg* message = running.curl.multi_info_read(running.multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // The message, the error buffer and the chain's list go with the Running, so what is
        // needed of them is copied before the reset. The signal comes last, because a slot may
        // call start() again and set a new Running.
        const CURLcode result = message->data.result;
        std::optional<Failure> failure;
        QList<CertificateDetails> chain;
        if (result != CURLE_OK) {
            // The error buffer tells more than the code's general text, but libcurl may leave it
            // empty.
            const QString detail = QString::fromUtf8(running.errorBuffer).trimmed();
            failure = Failure{
                int(result),
                detail.isEmpty() ? QString::fromUtf8(running.curl.easy_strerror(result)) : detail};
        } else {
            chain = chainOf(running.curl, running.easy);
        }
        m_curlTimer.stop();
        m_running.reset();
        if (failure) {
            Q_EMIT failed(*failure);
        } else {
            Q_EMIT chainRead(chain);
        }
        return;
    }
}

// The exchange's questions about TLS: a server's certificate that is not trusted goes through
// the probe to certificateUntrusted(), a missing client certificate to
// clientCertificateRequired(); the user's answer makes the request again.
#include "certificate_probe.h"
#include "exchange.h"
#include "exchange_running.h"
#include "tls_trust.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QPointer>
#include <QUrl>

bool Exchange::askAboutTls(const Failure& failure)
{
    const bool untrusted =
        failure.tls == TlsRefusal::Untrusted || failure.tls == TlsRefusal::KeyChanged;
    const QMetaMethod signal = untrusted
                                   ? QMetaMethod::fromSignal(&Exchange::certificateUntrusted)
                                   : QMetaMethod::fromSignal(&Exchange::clientCertificateRequired);
    if (failure.tls == TlsRefusal::None || !m_bounds.trust || !isSignalConnected(signal)) {
        return false;
    }
    // Where the handshake failed: a redirect may have led to another place.
    const char* effective = nullptr;
    m_tlsUrl = m_running->curl.easy_getinfo(m_running->easy.get(), CURLINFO_EFFECTIVE_URL,
                                            &effective) == CURLE_OK &&
                       effective != nullptr
                   ? QString::fromUtf8(effective)
                   : m_request.url;
    end(); // libcurl's handles go; the request stays for a try again
    m_tlsFailure = failure;
    if (!untrusted) {
        askLater([this, question = ClientCertificateQuestion{tlsPlace(m_tlsUrl)}](
                     TrustAnswer* answer) { Q_EMIT clientCertificateRequired(question, answer); });
        return true;
    }
    // The failed handshake tells why the chain was refused; a handshake without verification
    // reads the chain, whose dates and names are checked here.
    m_probe = new CertificateProbe(this);
    connect(m_probe, &CertificateProbe::chainRead, this, &Exchange::askAboutCertificate);
    connect(m_probe, &CertificateProbe::failed, this, [this] {
        if (m_tlsFailure) {
            fail(*m_tlsFailure);
        }
    });
    m_probe->start(m_tlsUrl, m_bounds);
    return true;
}

void Exchange::askAboutCertificate(const QList<CertificateDetails>& chain)
{
    if (!m_tlsFailure || chain.isEmpty()) {
        if (m_tlsFailure) {
            fail(*m_tlsFailure);
        }
        return;
    }
    const Failure& refused = *m_tlsFailure;
    const CertificateDetails& server = chain.first();
    const CertificateFindings findings{refused.tls == TlsRefusal::KeyChanged
                                           ? ChainProblem::None
                                           : chainProblem(refused.verifyResult),
                                       refused.tls == TlsRefusal::KeyChanged, QUrl(m_tlsUrl).host(),
                                       QDateTime::currentDateTimeUtc().date()};
    const CertificateQuestion question{tlsPlace(m_tlsUrl), describeCertificate(server, findings),
                                       server.publicKeyPin};
    askLater(
        [this, question](TrustAnswer* answer) { Q_EMIT certificateUntrusted(question, answer); });
}

// From an event loop turn of its own: the receiver may open a modal window, in whose loop the
// exchange may be cancelled or even deleted, and nothing of libcurl or the probe is below it.
void Exchange::askLater(std::function<void(TrustAnswer*)> ask)
{
    const quint64 serial = m_serial;
    QTimer::singleShot(0, this, [this, serial, ask = std::move(ask)] {
        if (serial != m_serial || !m_tlsFailure) {
            return;
        }
        TrustAnswer answer = TrustAnswer::Cancel;
        const QPointer<Exchange> alive(this);
        ask(&answer);
        if (alive) {
            afterTlsAnswer(serial, answer);
        }
    });
}

void Exchange::afterTlsAnswer(quint64 serial, TrustAnswer answer)
{
    // Cancelled, or ended and started again, while the question was out.
    if (serial != m_serial || !m_tlsFailure) {
        return;
    }
    if (answer == TrustAnswer::TryAgain) {
        endTls();
        start(m_request);
        return;
    }
    fail(*m_tlsFailure);
}

void Exchange::endTls()
{
    m_tlsFailure.reset();
    if (m_probe != nullptr) {
        m_probe->disconnect(this);
        m_probe->cancel();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
}

bool Exchange::followElsewhere()
{
    if (!m_running || m_running->redirectElsewhere.isEmpty()) {
        return false;
    }
    if (m_redirectsElsewhere >= m_bounds.maxRedirects) {
        fail(Failure{CURLE_TOO_MANY_REDIRECTS,
                     QStringLiteral("Maximum (%1) redirects followed").arg(m_bounds.maxRedirects)});
        return true;
    }
    ExchangeRequest next = m_request;
    next.url = m_running->redirectElsewhere;
    // As libcurl follows: a 303 asks for a GET; and no credentials go to another host or port.
    if (m_running->response.status == 303) {
        next.method = "GET";
        next.body.clear();
    }
    next.serviceLogin.reset();
    const int followed = m_redirectsElsewhere + 1;
    end();
    start(std::move(next));
    m_redirectsElsewhere = followed;
    return true;
}

#include "exchange_sign_in.h"

#include "credential_store.h"
#include "exchange.h"
#include "exchange_running.h"

#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;
using namespace ExchangeInternals;

namespace {

int portOf(const QUrl& url)
{
    return url.port(url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The variable libcurl reads a proxy from for url: the lower-case name alone for http (an
// upper-case HTTP_PROXY may be set by a CGI's caller), either for the others.
QString proxyVariable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    QStringList names{scheme + u"_proxy"_s};
    if (scheme != u"http"_s) {
        names.append(scheme.toUpper() + u"_PROXY"_s);
    }
    names.append({u"all_proxy"_s, u"ALL_PROXY"_s});
    for (const QString& name : std::as_const(names)) {
        const QString value = qEnvironmentVariable(name.toLatin1().constData()).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

} // namespace

SignInRound::~SignInRound()
{
    for (std::optional<Credentials>* login : {&request.serviceLogin, &request.proxyLogin}) {
        if (*login) {
            (*login)->wipe();
        }
    }
}

namespace ExchangeInternals {

std::optional<SignInPlace> servicePlace(const QUrl& url)
{
    if (!url.userInfo().isEmpty() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return SignInPlace{url.host().toLower(), portOf(url),
                       url.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0};
}

std::optional<SignInPlace> proxyPlace(const QUrl& url)
{
    QString written = proxyVariable(url);
    if (written.isEmpty()) {
        return std::nullopt;
    }
    if (!written.contains(u"://"_s)) {
        written.prepend(u"http://"_s); // libcurl's default
    }
    const QUrl proxy(written);
    if (proxy.host().isEmpty()) {
        return std::nullopt;
    }
    return SignInPlace{proxy.host().toLower(), proxy.port(1080),
                       proxy.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0};
}

} // namespace ExchangeInternals

void Exchange::prepareSignIn(ExchangeRequest& request)
{
    // Basic may go with the first request: what was given for the place is sent unasked.
    if (CredentialStore* store = m_bounds.credentials.get()) {
        const QUrl url(request.url);
        if (const std::optional<SignInPlace> place = servicePlace(url);
            place && !request.serviceLogin) {
            request.serviceLogin = store->findUnasked(false, place->host, place->port);
        }
        if (const std::optional<SignInPlace> place = proxyPlace(url);
            place && !request.proxyLogin) {
            request.proxyLogin = store->findUnasked(true, place->host, place->port);
        }
    }
    m_signIn = std::make_unique<SignInRound>();
    m_signIn->request = request;
}

bool Exchange::signInAgain(ExchangeResponse& response)
{
    const bool proxy = response.status == 407;
    if (!m_signIn || (response.status != 401 && !proxy)) {
        return false;
    }
    const AuthChallenge challenge = proxy ? response.proxyChallenge : response.serviceChallenge;
    if (challenge.knownSchemes().isEmpty()) {
        return false;
    }
    const QUrl url(m_signIn->request.url);
    const std::optional<SignInPlace> place = proxy ? proxyPlace(url) : servicePlace(url);
    if (!place) {
        return false;
    }
    if (!proxy) {
        // A 401 from where a redirect led: the credentials would not go there.
        char* effective = nullptr;
        if (m_running->curl.easy_getinfo(m_running->easy.get(), CURLINFO_EFFECTIVE_URL,
                                         &effective) != CURLE_OK ||
            effective == nullptr) {
            return false;
        }
        const std::optional<SignInPlace> reached = servicePlace(QUrl(QString::fromUtf8(effective)));
        if (!reached || reached->host != place->host || reached->port != place->port) {
            return false;
        }
    }

    CredentialStore* store = m_bounds.credentials.get();
    std::optional<Credentials>& sent =
        proxy ? m_signIn->request.proxyLogin : m_signIn->request.serviceLogin;
    SignInQuestion question{proxy, place->host, place->port, challenge, place->plainHttp,
                            false, {}};
    const auto placeFor = [&](AuthScheme scheme) {
        return CredentialPlace{proxy, place->host, place->port, scheme, challenge.realm};
    };
    std::optional<Credentials> answer;
    if (sent) {
        if (store != nullptr) {
            store->forget(placeFor(sent->scheme));
        }
        question.refusedAgain = true;
        question.userBefore = sent->user;
        sent->wipe();
        sent.reset();
    } else if (store != nullptr) {
        // Given before for this place: used at its first challenge without asking.
        for (const AuthScheme scheme : challenge.knownSchemes()) {
            if ((answer = store->find(placeFor(scheme)))) {
                break;
            }
        }
    }

    // The transfer's handles go; the exchange runs on while the question is out, and a cancel()
    // meanwhile ends it as any other. The round is kept for the repeat, and goes with it.
    std::unique_ptr<SignInRound> round = std::move(m_signIn);
    end();
    if (!answer) {
        m_asking = true;
        const quint64 serial = m_serial;
        const QPointer<Exchange> alive(this);
        Q_EMIT authenticationRequired(question, &answer);
        if (alive.isNull() || serial != m_serial || !m_asking) {
            if (answer) {
                answer->wipe();
            }
            return true; // ended, started again or deleted while the window was open
        }
        m_asking = false;
        if (!answer) {
            Q_EMIT finished(response); // the last 401 or 407, as when nobody signs in
            return true;
        }
        if (store != nullptr) {
            store->keep(placeFor(answer->scheme), *answer);
        }
    }
    sent = std::move(answer);
    m_signIn = std::move(round);
    run(m_signIn->request);
    return true;
}

/*
 * Posts one SOAP envelope through Exchange to sign-in servers on loopback and checks the status,
 * the challenge offered and whom the service says it let in. run() makes the asynchronous exchange
 * synchronous by turning the event loop until it ends, with post() and login() building its input.
 * One set of servers is started before the first data function, which already needs their URLs,
 * and stopped after the last case. whileAsked() drives an Exchange by itself, because it must
 * answer, cancel, delete or restart it from inside one of its signals.
 */
#include "support/loopback_server.h"
#include "support/scoped_variable.h"
#include "support/sign_in_servers.h"

#include <soap/exchange.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

// A column type of the data tables below; there an empty optional stands for no credentials given.
Q_DECLARE_METATYPE(std::optional<Credentials>)

namespace {

const QString user = QString::fromUtf16(SignInServers::user);
const QString password = QString::fromUtf16(SignInServers::password);
const QString domain = QString::fromUtf16(SignInServers::domain);

// The service answers this with a WhoResult element naming the signed-in user, which is what the
// checks look for in the body.
const QByteArray envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<Who xmlns=\"urn:wscliente.test\"/></soap:Body></soap:Envelope>";

// At most one of the two is set. Both stay empty when the exchange did not end in time.
struct Outcome {
    std::optional<ExchangeResponse> response;
    std::optional<Failure> failure;
};

// Runs one exchange to its end and gives what it came to. The spies are attached before start(),
// so even a signal emitted from within start() is caught. The exchange is a local: it is gone when
// the outcome is returned, so the outcome holds copies of what the signals carried.
Outcome run(const ExchangeRequest& request)
{
    Exchange exchange;
    QSignalSpy finished(&exchange, &Exchange::finished);
    QSignalSpy failed(&exchange, &Exchange::failed);
    exchange.start(request);
    Outcome outcome;
    // qWaitFor() processes events while it waits, which the exchange needs to get anywhere. After
    // 20 seconds the empty outcome goes back, and the caller's check of response or failure fails
    // instead of hanging.
    if (!QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 20000)) {
        return outcome;
    }
    if (!finished.isEmpty()) {
        // The first emission, then its first argument, which the spy keeps as a QVariant.
        outcome.response = finished.first().first().value<ExchangeResponse>();
    } else {
        outcome.failure = failed.first().first().value<Failure>();
    }
    return outcome;
}

// The login is for the service only; proxy() sets the proxy's own on the request it gets back.
// With std::nullopt the request leaves without credentials.
ExchangeRequest post(const QString& url, std::optional<Credentials> login)
{
    ExchangeRequest request{.method = "POST",
                            .url = url,
                            .headers = {{u"Content-Type"_s, u"text/xml; charset=utf-8"_s}},
                            .body = envelope};
    request.serviceLogin = std::move(login);
    return request;
}

Credentials login(AuthScheme scheme, QString name, QString secret, QString domainName = {})
{
    return Credentials{scheme, std::move(name), std::move(secret), std::move(domainName)};
}

} // namespace

// Signing in with exactly one scheme against real servers on loopback: apache2 (Basic,
// Digest), winbind's ntlm_auth (NTLM, also where Negotiate is offered first), a proxy asking
// for Basic.
class SignInExchangeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void service_data();
    void service();
    void userInUrl_comesFirst();
    void redirectElsewhere_goesWithoutCredentials();
    void proxy_data();
    void proxy();
    void whileAsked_data();
    void whileAsked();
    void negotiate_withoutTicket_data();
    void negotiate_withoutTicket();

private:
    // Shared by all the cases, so a case must not stop or change the servers.
    SignInServers m_servers;
};

// Qt Test calls this ahead of the data functions, which read the URLs of the running servers into
// their rows.
void SignInExchangeTest::initTestCase()
{
    m_servers.start();
}

void SignInExchangeTest::cleanupTestCase()
{
    m_servers.stop();
}

// Each row pairs a server with a login. An empty signedIn means that the body is not looked at;
// offered and realm are those of the challenge and are empty for a 200, since nothing is asked for
// any more.
void SignInExchangeTest::service_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<std::optional<Credentials>>("given");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("signedIn");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("realm");

    const QString basic = m_servers.basicUrl();
    const QString digest = m_servers.digestUrl();
    const QString ntlm = m_servers.ntlmUrl();
    const QString negotiate = m_servers.negotiateUrl();
    const QString realm = QString::fromUtf16(SignInServers::realm);
    const QStringList basicOnly{u"Basic"_s};
    const QStringList digestOnly{u"Digest"_s};
    const QStringList ntlmOnly{u"NTLM"_s};
    const std::optional<Credentials> none;

    QTest::newRow("Basic, none given") << basic << none << 401 << QString() << basicOnly << realm;
    QTest::newRow("Basic, right") << basic
                                  << std::optional(login(AuthScheme::Basic, user, password)) << 200
                                  << user << QStringList() << QString();
    QTest::newRow("Basic, wrong") << basic << std::optional(login(AuthScheme::Basic, user, u"x"_s))
                                  << 401 << QString() << basicOnly << realm;
    QTest::newRow("Digest, none given")
        << digest << none << 401 << QString() << digestOnly << realm;
    QTest::newRow("Digest, right")
        << digest << std::optional(login(AuthScheme::Digest, user, password)) << 200 << user
        << QStringList() << QString();
    QTest::newRow("Digest, wrong")
        << digest << std::optional(login(AuthScheme::Digest, user, u"x"_s)) << 401 << QString()
        << digestOnly << realm;
    // Basic where Digest is asked for goes out and is refused, not turned into Digest.
    QTest::newRow("Digest asked, Basic given")
        << digest << std::optional(login(AuthScheme::Basic, user, password)) << 401 << QString()
        << digestOnly << realm;
    // The NTLM and Negotiate rows expect an empty realm, unlike those of Basic and Digest.
    QTest::newRow("NTLM, none given") << ntlm << none << 401 << QString() << ntlmOnly << QString();
    QTest::newRow("NTLM, right, domain apart")
        << ntlm << std::optional(login(AuthScheme::Ntlm, user, password, domain)) << 200
        << domain + u'\\' + user << QStringList() << QString();
    QTest::newRow("NTLM, right, DOMAIN\\user")
        << ntlm << std::optional(login(AuthScheme::Ntlm, domain + u'\\' + user, password)) << 200
        << domain + u'\\' + user << QStringList() << QString();
    QTest::newRow("NTLM, wrong") << ntlm
                                 << std::optional(login(AuthScheme::Ntlm, user, u"x"_s, domain))
                                 << 401 << QString() << ntlmOnly << QString();
    // The lists are compared in order, so Negotiate has to be reported ahead of NTLM.
    QTest::newRow("Negotiate and NTLM offered, none given")
        << negotiate << none << 401 << QString() << QStringList{u"Negotiate"_s, u"NTLM"_s}
        << QString();
    QTest::newRow("Negotiate and NTLM offered, NTLM chosen")
        << negotiate << std::optional(login(AuthScheme::Ntlm, user, password, domain)) << 200
        << domain + u'\\' + user << QStringList() << QString();
}

// A refused login is still a response here: a 401 arrives through finished, with the challenge
// filled in. Only an exchange that got no answer leaves response empty, and then the failure's
// description, if there is one, becomes the message.
void SignInExchangeTest::service()
{
    QFETCH(QString, url);
    QFETCH(std::optional<Credentials>, given);
    QFETCH(int, status);
    QFETCH(QString, signedIn);
    QFETCH(QStringList, offered);
    QFETCH(QString, realm);

    const Outcome outcome = run(post(url, given));
    QVERIFY2(outcome.response, outcome.failure ? qPrintable(outcome.failure->description) : "");
    const ExchangeResponse& response = *outcome.response;
    QCOMPARE(response.status, status);
    if (!signedIn.isEmpty()) {
        QVERIFY2(response.body.contains("<WhoResult>" + signedIn.toUtf8() + "</WhoResult>"),
                 response.body.constData());
    }
    // Checked for a 200 too, where both must be empty: no challenge may be left over from an
    // earlier step of the sign-in.
    QCOMPARE(response.serviceChallenge.schemes, offered);
    QCOMPARE(response.serviceChallenge.realm, realm);
    QVERIFY(response.proxyChallenge.isEmpty());
}

// The request carries two logins, the right one in the URL and a wrong one beside it. Only the
// URL's can give 200 and alice, so the result shows which was used.
void SignInExchangeTest::userInUrl_comesFirst()
{
    QString url = m_servers.basicUrl();
    // The two-argument arg() fills both places in one pass, so a percent sign in the name would
    // not be taken for a place marker.
    url.replace(u"http://"_s, u"http://%1:%2@"_s.arg(user, password));
    const Outcome outcome = run(post(url, login(AuthScheme::Basic, u"someone"_s, u"else"_s)));
    QVERIFY(outcome.response);
    QCOMPARE(outcome.response->status, 200);
    QVERIFY(outcome.response->body.contains("<WhoResult>alice</WhoResult>"));
}

void SignInExchangeTest::redirectElsewhere_goesWithoutCredentials()
{
    // The credentials are those the server redirected to would take: they still stay behind.
    LoopbackServer first;
    // The first server answers with a 302 whose Location is the Basic server's URL, a different
    // port and so a different origin.
    first.handle(
        "/Who", LoopbackServer::reply(LoopbackServer::response(
                    302, "", "text/plain", "Location: " + m_servers.basicUrl().toUtf8() + "\r\n")));
    const Outcome outcome =
        run(post(first.url(u"/Who"_s), login(AuthScheme::Basic, user, password)));
    QVERIFY(outcome.response);
    QCOMPARE(first.requests().size(), 1);
    // Basic goes with the first request, to the host it was given for.
    QVERIFY(first.requests().first().header("Authorization").startsWith("Basic "));
    // These same credentials get 200 from this server when sent to it directly, so a 401 shows
    // that they did not follow the redirect.
    QCOMPARE(outcome.response->status, 401);
    QCOMPARE(outcome.response->serviceChallenge.schemes, QStringList{u"Basic"_s});
}

// Only the proxy's login varies. The status is 407 when the proxy refuses, where the service
// itself would say 401.
void SignInExchangeTest::proxy_data()
{
    QTest::addColumn<std::optional<Credentials>>("given");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("none given") << std::optional<Credentials>() << 407 << QStringList{u"Basic"_s};
    QTest::newRow("right") << std::optional(login(AuthScheme::Basic, user, password)) << 200
                           << QStringList();
    QTest::newRow("wrong") << std::optional(login(AuthScheme::Basic, user, u"x"_s)) << 407
                           << QStringList{u"Basic"_s};
}

void SignInExchangeTest::proxy()
{
    QFETCH(std::optional<Credentials>, given);
    QFETCH(int, status);
    QFETCH(QStringList, offered);

    // The suite's environment keeps loopback away from any proxy; here the proxy is the point.
    const ScopedVariable noProxy("no_proxy", "");
    const ScopedVariable httpProxy("http_proxy", m_servers.proxyUrl().toUtf8());
    ExchangeRequest request = post(m_servers.basicUrl(), login(AuthScheme::Basic, user, password));
    // The service's login is right in each row, so whether 200 or 407 comes depends on this one
    // alone.
    request.proxyLogin = given;
    const Outcome outcome = run(request);
    QVERIFY2(outcome.response, outcome.failure ? qPrintable(outcome.failure->description) : "");
    QCOMPARE(outcome.response->status, status);
    QCOMPARE(outcome.response->proxyChallenge.schemes, offered);
    if (status == 200) {
        QVERIFY(outcome.response->body.contains("<WhoResult>alice</WhoResult>"));
    } else {
        QCOMPARE(outcome.response->proxyChallenge.realm, QString::fromUtf16(SignInServers::realm));
    }
}

// The whole message is compared. The advice differs by row: a name can be helped by a new ticket,
// an address cannot.
void SignInExchangeTest::negotiate_withoutTicket_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    QTest::newRow("a name") << u"localhost"_s
                            << u"No Kerberos ticket for localhost: run kinit, or choose another "
                               "method"_s;
    QTest::newRow("an address") << u"127.0.0.1"_s
                                << u"No Kerberos ticket for 127.0.0.1: Kerberos needs the host's "
                                   "name, not its address"_s;
}

void SignInExchangeTest::negotiate_withoutTicket()
{
    QFETCH(QString, host);
    QFETCH(QString, text);

    // No credential cache at all: whatever the machine holds, no ticket can be found.
    const ScopedVariable cache("KRB5CCNAME", "FILE:/nonexistent/no-ticket-here");
    QString url = m_servers.negotiateUrl();
    url.replace(u"127.0.0.1"_s, host);
    // Name and secret are empty because Negotiate signs in with the ticket, not with a password.
    const Outcome outcome = run(post(url, login(AuthScheme::Negotiate, {}, {})));
    QVERIFY(outcome.failure);
    QCOMPARE(outcome.failure->code, int(FailureCode::NoKerberosTicket));
    QCOMPARE(outcome.failure->description, text);
}

// The two methods after this belong to the class all the same: it is declared above, and the moc
// file is included at the very end.
QTEST_GUILESS_MAIN(SignInExchangeTest)
// What the receiver of the question does while its window would be open: the exchange must
// come through whatever ends it meanwhile.
void SignInExchangeTest::whileAsked_data()
{
    // finished and failedCancelled are the numbers of signals expected over the whole case.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("failedCancelled");

    QTest::newRow("answered") << u"answer"_s << 1 << 0;
    QTest::newRow("cancelled") << u"cancel"_s << 0 << 1;
    // An exchange that is deleted emits neither signal.
    QTest::newRow("deleted") << u"delete"_s << 0 << 0;
    // Starting again ends the first exchange as cancelled, and the second one finishes: one signal
    // of each kind.
    QTest::newRow("started again") << u"restart"_s << 1 << 1;
    QTest::newRow("cancelled during the repeat") << u"answer, then cancel"_s << 0 << 1;
}

// The exchange asks its question through a signal and reads the answer from a pointer the receiver
// fills in, so the receiver runs on the exchange's own stack. Whatever it does there must leave
// the exchange able to go on, or to stop, once the receiver returns.
void SignInExchangeTest::whileAsked()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, finished);
    QFETCH(int, failedCancelled);

    // On the heap, because one row deletes it from the event loop; the QPointer turns null at that
    // moment.
    auto* exchange = new Exchange;
    const QPointer<Exchange> alive(exchange);
    QList<int> statuses;
    int cancelled = 0;
    int asked = 0;
    connect(exchange, &Exchange::finished, this,
            [&](const ExchangeResponse& response) { statuses.append(response.status); });
    connect(exchange, &Exchange::failed, this, [&](const Failure& failure) {
        cancelled += failure.code == FailureCode::Cancelled ? 1 : 0;
    });
    connect(exchange, &Exchange::authenticationRequired, this,
            [&](const SignInQuestion& question, std::optional<Credentials>* answer) {
                ++asked;
                // A check that fails in here returns from the lambda only; the case goes on, with
                // no answer given.
                QCOMPARE(question.challenge.schemes, QStringList{u"Digest"_s});
                // A turn of the event loop, as a modal window's.
                QTest::qWait(20);
                if (meanwhile.startsWith(u"answer"_s)) {
                    *answer = login(AuthScheme::Digest, user, password);
                    if (meanwhile.endsWith(u"cancel"_s)) {
                        // The zero timer fires once control is back in the event loop, after the
                        // answer has been taken, so the cancel meets the repeated request. With
                        // the exchange as its context it does not fire if the exchange is gone.
                        QTimer::singleShot(0, exchange, [exchange] { exchange->cancel(); });
                    }
                } else if (meanwhile == u"cancel"_s) {
                    exchange->cancel();
                    *answer = login(AuthScheme::Digest, user, password); // not used
                } else if (meanwhile == u"delete"_s) {
                    exchange->deleteLater();
                    QTest::qWait(20); // deleted within the loop, as a window's close may
                    // The emit is still on the stack while its object no longer exists; this
                    // branch also leaves the answer untouched.
                    QVERIFY(alive.isNull());
                } else if (asked == 1) {
                    // Only at the first question, so that a second one could not restart it
                    // endlessly. The new request brings its login along and should not ask at all,
                    // which the count of questions at the end confirms.
                    exchange->start(
                        post(m_servers.digestUrl(), login(AuthScheme::Digest, user, password)));
                }
            });
    // No login is given, so the server's 401 is what raises the question.
    exchange->start(post(m_servers.digestUrl(), std::nullopt));
    QTest::qWait(0);
    // The null check comes first: in the row that deletes the exchange, isRunning() must not be
    // reached.
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull() || !alive->isRunning(); }, 20000));
    QTest::qWait(50); // nothing more comes
    QCOMPARE(statuses.size(), finished);
    if (finished == 1) {
        QCOMPARE(statuses.first(), 200);
    }
    QCOMPARE(cancelled, failedCancelled);
    QCOMPARE(asked, 1);
    QCOMPARE(alive.isNull(), meanwhile == u"delete"_s);
    // Does nothing where the exchange was already deleted, since the pointer is null then.
    delete alive.data();
}

#include "test_sign_in_exchange.moc"

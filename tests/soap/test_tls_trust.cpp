// Certificates the system does not trust, and client certificates, over real TLS servers on
// 127.0.0.1 with certificates made by openssl at test time: how a refused handshake is told
// apart, what the probe reads of the chain without sending a request, and what the user's
// choices for the run let through.
#include "support/closed_port.h"
#include "support/greeting_service.h"
#include "support/soap_fixtures.h"
#include "support/test_certificates.h"
#include "support/tls_server.h"

#include <soap/certificate_description.h>
#include <soap/certificate_probe.h>
#include <soap/client_certificate.h>
#include <soap/exchange.h>
#include <soap/tls_certificate.h>
#include <soap/tls_providers.h>
#include <soap/tls_trust.h>

#include <QDateTime>
#include <QSslCertificate>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One of the two is set once the exchange has ended; neither is when it ran out of time.
struct Outcome {
    std::optional<ExchangeResponse> response;
    std::optional<Failure> failure;
};

// Takes the bounds by value, so the shorter timeouts set here do not reach the caller's copy. The
// trust inside them is a shared pointer, so the exchange still works with the caller's own object.
Outcome exchangeWith(const QString& url, HttpBounds bounds)
{
    bounds.connect = 10s;
    bounds.idle = 10s;
    Exchange exchange(bounds);
    Outcome outcome;
    QObject::connect(&exchange, &Exchange::finished,
                     [&outcome](const ExchangeResponse& response) { outcome.response = response; });
    QObject::connect(&exchange, &Exchange::failed,
                     [&outcome](const Failure& failure) { outcome.failure = failure; });
    exchange.start({"POST",
                    url,
                    {{u"Content-Type"_s, u"text/xml; charset=utf-8"_s}},
                    SoapFixtures::oneValueRequest.toUtf8()});
    // Turns the event loop until one of the handlers has run. On a timeout it only warns; the
    // caller then fails on the empty outcome.
    if (!QTest::qWaitFor([&] { return outcome.response || outcome.failure; }, 20000)) {
        qWarning("the exchange did not end");
    }
    return outcome;
}

// The chain as the server sent it, or why it could not be read.
struct Probed {
    std::optional<QList<CertificateDetails>> chain;
    std::optional<Failure> failure;
};

// Reads the server's chain with no bounds given, so neither an authority file nor a trusted key
// plays a part in it.
Probed probe(const QString& url)
{
    CertificateProbe probe;
    Probed probed;
    QObject::connect(&probe, &CertificateProbe::chainRead,
                     [&probed](const QList<CertificateDetails>& read) { probed.chain = read; });
    QObject::connect(&probe, &CertificateProbe::failed,
                     [&probed](const Failure& failure) { probed.failure = failure; });
    probe.start(url);
    if (!QTest::qWaitFor([&] { return probed.chain || probed.failure; }, 20000)) {
        qWarning("the probe did not end");
    }
    return probed;
}

// In UTC and through certificateDate(), so that it has the same form as the dates in a
// description.
QString today()
{
    return certificateDate(QDateTime::currentDateTimeUtc().date());
}

} // namespace

class TlsTrustTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void certificateRead();
    void place_data();
    void place();
    void untrusted_isToldAndProbedWithoutARequest_data();
    void untrusted_isToldAndProbedWithoutARequest();
    void probe_failsWhereNothingListens();
    void trustedKey_letsThatKeyThroughOnly();
    void authorities_areTrustedBesideTheSystems_data();
    void authorities_areTrustedBesideTheSystems();
    void authorityFile_withoutCertificates();
    void clientCertificate_data();
    void clientCertificate();

private:
    QString path(const QString& file) const { return m_certificates.path(file); }

    TestCertificates m_certificates;
    // Keeps OpenSSL's legacy provider at hand for as long as the test object lives; older PKCS#12
    // files are encrypted with algorithms found only there.
    TlsProviders m_providers;
};

void TlsTrustTest::initTestCase()
{
    QVERIFY(m_providers.legacyLoaded());
    QVERIFY(m_certificates.make());
}

// What the window shows of a certificate, against Qt Network's own reading of it.
void TlsTrustTest::certificateRead()
{
    // This certificate has fixed dates in the past, so the texts below can be compared whole,
    // whatever day the test runs.
    const QByteArray pem = m_certificates.read(u"expired.pem"_s);
    const std::optional<CertificateDetails> read = readCertificate(pem);
    QVERIFY(read);
    const QSslCertificate qt(pem);
    QCOMPARE(read->sha256Fingerprint,
             QString::fromLatin1(qt.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
    // A SHA-256 digest has 32 bytes: 31 pairs of digits followed by a colon, then a last pair
    // without one.
    QVERIFY(
        read->sha256Fingerprint.contains(QRegularExpression(u"^([0-9A-F]{2}:){31}[0-9A-F]{2}$"_s)));
    QCOMPARE(read->subject, u"CN = loopback service"_s);
    QCOMPARE(read->issuer, u"CN = Loopback Test Authority"_s);
    QCOMPARE(read->names, QStringList{u"127.0.0.1"_s});
    QVERIFY(!read->selfIssued);
    // The DER form reads as the PEM form does.
    QCOMPARE(readCertificate(qt.toDer())->sha256Fingerprint, read->sha256Fingerprint);
    QVERIFY(!readCertificate("no certificate"));

    // The chain is said to be fine, the key to have changed, and the host is the one the
    // certificate names. What is left is two problems, the changed key ahead of the expiry.
    const CertificateDescription description = describeCertificate(
        *read, {ChainProblem::None, true, u"127.0.0.1"_s, QDateTime::currentDateTimeUtc().date()});
    QCOMPARE(description.problems,
             QStringList({u"its key changed since you trusted it"_s, u"expired on 2020-02-01"_s}));
    QCOMPARE(description.valid, u"from 2020-01-01 to 2020-02-01"_s);
    QCOMPARE(description.subject, read->subject);
    QCOMPARE(description.issuer, read->issuer);
    QCOMPARE(description.sha256Fingerprint, read->sha256Fingerprint);
}

// A place is host and port, the key under which trusted keys and client certificates are kept. The
// host is lowercased, a missing port comes from the scheme, the path is dropped, and IPv6 keeps
// its brackets. Without a host the place is empty.
void TlsTrustTest::place_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("place");
    QTest::newRow("port given") << u"https://127.0.0.1:8443/svc"_s << u"127.0.0.1:8443"_s;
    QTest::newRow("https's port") << u"https://Service.Example/svc"_s << u"service.example:443"_s;
    QTest::newRow("http's port") << u"http://service.example/"_s << u"service.example:80"_s;
    QTest::newRow("IPv6") << u"https://[::1]:9443/"_s << u"[::1]:9443"_s;
    QTest::newRow("no host") << u"svc"_s << QString();
}

void TlsTrustTest::place()
{
    QFETCH(QString, url);
    QFETCH(QString, place);
    QCOMPARE(tlsPlace(url), place);
}

// Where testAuthorityTrusted is true, the row's own fault is the only one left to report. valid is
// just the beginning of the text: certificates made during the test start today, and their end
// date is left open.
void TlsTrustTest::untrusted_isToldAndProbedWithoutARequest_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("testAuthorityTrusted");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QString>("valid");
    QTest::newRow("self-signed") << u"self-signed"_s << false
                                 << QStringList{u"self-signed certificate"_s}
                                 << u"from %1 to "_s.arg(today());
    QTest::newRow("unknown authority")
        << u"loopback"_s << false
        << QStringList{u"issued by an authority this system does not know"_s}
        << u"from %1 to "_s.arg(today());
    QTest::newRow("expired") << u"expired"_s << true << QStringList{u"expired on 2020-02-01"_s}
                             << u"from 2020-01-01 to 2020-02-01"_s;
    QTest::newRow("not yet valid")
        << u"future"_s << true << QStringList{u"not valid before 2099-01-01"_s}
        << u"from 2099-01-01 to 2099-12-31"_s;
    QTest::newRow("another name")
        << u"other-host"_s << true
        << QStringList{u"made for localhost, service.example, not 127.0.0.1"_s}
        << u"from %1 to "_s.arg(today());
    // Both problems are told, the unknown authority first; the list is compared in order.
    QTest::newRow("expired, unknown authority")
        << u"expired"_s << false
        << QStringList{u"issued by an authority this system does not know"_s,
                       u"expired on 2020-02-01"_s}
        << u"from 2020-01-01 to 2020-02-01"_s;
}

// The refused exchange tells why the chain failed, the probe tells what is in it, and the
// description joins the two. The probe makes a connection of its own, hence the second handshake
// counted at the end.
void TlsTrustTest::untrusted_isToldAndProbedWithoutARequest()
{
    QFETCH(QString, certificate);
    QFETCH(bool, testAuthorityTrusted);
    QFETCH(QStringList, problems);
    QFETCH(QString, valid);

    TlsServer server(path(certificate + u".pem"_s), path(certificate + u".key"_s));
    HttpBounds bounds;
    if (testAuthorityTrusted) {
        bounds.caFile = path(u"ca.pem"_s);
    }
    const Outcome outcome = exchangeWith(server.url(), bounds);
    QVERIFY(outcome.failure);
    // The code is 60 for each of these certificates; the kind of refusal is in the tls field, and
    // the finer reason in verifyResult.
    QCOMPARE(outcome.failure->code, 60);
    QCOMPARE(outcome.failure->tls, TlsRefusal::Untrusted);

    const std::optional<QList<CertificateDetails>> chain = probe(server.url()).chain;
    QVERIFY(chain);
    // The server sends its own certificate only, so an issuer missing here is no fault of the
    // probe.
    QCOMPARE(chain->size(), 1);
    QCOMPARE(chain->first().der,
             QSslCertificate(m_certificates.read(certificate + u".pem"_s)).toDer());
    // The false says that no earlier trusted key has changed: this is a first meeting with the
    // server.
    const CertificateDescription description = describeCertificate(
        chain->first(), {chainProblem(outcome.failure->verifyResult), false, u"127.0.0.1"_s,
                         QDateTime::currentDateTimeUtc().date()});
    QCOMPARE(description.problems, problems);
    QVERIFY2(description.valid.startsWith(valid), qPrintable(description.valid));

    // Two handshakes, and not a byte of HTTP.
    QCOMPARE(server.handshakes, 2);
    QCOMPARE(server.bytesReceived, 0);
    QCOMPARE(server.requests, 0);
}

void TlsTrustTest::probe_failsWhereNothingListens()
{
    const ClosedPort closed;
    // Without a port number the URL would not point at a closed port, and the failure would mean
    // something else.
    QVERIFY(closed.port() != 0);
    const Probed probed = probe(u"https://127.0.0.1:%1/svc"_s.arg(closed.port()));
    QVERIFY(!probed.chain);
    QVERIFY(probed.failure);
    QCOMPARE(probed.failure->code, 7); // could not connect
}

// Three exchanges share one TlsTrust, which is changed between them: the right key for the place,
// then a wrong one, then the right one again but with a server on another port.
void TlsTrustTest::trustedKey_letsThatKeyThroughOnly()
{
    TlsServer server(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
    const QString place = tlsPlace(server.url());
    QCOMPARE(place, u"127.0.0.1:%1"_s.arg(server.port()));
    auto trust = std::make_shared<TlsTrust>();
    HttpBounds bounds;
    // The bounds hold the same object as the local pointer, so later calls of trustKey() take
    // effect without setting the bounds again.
    bounds.trust = trust;

    // What is trusted is the pin of the public key at this one place. The certificate stays
    // self-signed, and nothing else vouches for it.
    trust->trustKey(place,
                    readCertificate(m_certificates.read(u"self-signed.pem"_s))->publicKeyPin);
    const Outcome trusted = exchangeWith(server.url(), bounds);
    QVERIFY(trusted.response);
    QCOMPARE(trusted.response->body, SoapFixtures::answer);

    // The same name, another key: refused, and told apart from a first refusal.
    trust->trustKey(place,
                    readCertificate(m_certificates.read(u"self-signed-again.pem"_s))->publicKeyPin);
    // The second trustKey() for the same place replaced the first pin; had it been added beside
    // it, this exchange would go through.
    const Outcome changed = exchangeWith(server.url(), bounds);
    QVERIFY(changed.failure);
    QCOMPARE(changed.failure->tls, TlsRefusal::KeyChanged);
    // The one request is that of the trusted exchange; the refused one ended before sending any.
    QCOMPARE(server.requests, 1);

    // Another port of the same host is not trusted.
    TlsServer other(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
    // Puts the right pin back. The other server uses the same certificate and key, so its port is
    // the only reason left to refuse it.
    trust->trustKey(place,
                    readCertificate(m_certificates.read(u"self-signed.pem"_s))->publicKeyPin);
    const Outcome elsewhere = exchangeWith(other.url(), bounds);
    QVERIFY(elsewhere.failure);
    // Untrusted, not KeyChanged: nothing was ever stored for this place, so there is no earlier
    // key to differ from.
    QCOMPARE(elsewhere.failure->tls, TlsRefusal::Untrusted);
}

// ca.pem stands for the system's authorities; the user loads ca2.pem beside them.
void TlsTrustTest::authorities_areTrustedBesideTheSystems_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("der");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("from the loaded authority") << u"second"_s << false << true;
    QTest::newRow("from the loaded authority, DER file") << u"second"_s << true << true;
    QTest::newRow("from the system's authority") << u"loopback"_s << false << true;
    // Neither authority issued it, so loading one must not open the way for it.
    QTest::newRow("self-signed") << u"self-signed"_s << false << false;
}

void TlsTrustTest::authorities_areTrustedBesideTheSystems()
{
    QFETCH(QString, certificate);
    QFETCH(bool, der);
    QFETCH(bool, accepted);

    TlsServer server(path(certificate + u".pem"_s), path(certificate + u".key"_s));
    auto trust = std::make_shared<TlsTrust>();
    const QByteArray authority = m_certificates.read(u"ca2.pem"_s);
    // Gives the number of certificates taken from the data, one here in either encoding.
    QCOMPARE(trust->addAuthorities(der ? QSslCertificate(authority).toDer() : authority), 1);
    HttpBounds bounds;
    // Both sources are in force at once. The row with the loopback certificate passes only if
    // loading ca2.pem does not push ca.pem aside.
    bounds.caFile = path(u"ca.pem"_s);
    bounds.trust = trust;
    const Outcome outcome = exchangeWith(server.url(), bounds);
    QCOMPARE(bool(outcome.response), accepted);
    if (!accepted) {
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->tls, TlsRefusal::Untrusted);
    }
}

// The first file is well-formed PEM but holds a private key, the second text is no PEM at all.
// Both give zero and leave the list empty, which is what the last check's count of two starts
// from.
void TlsTrustTest::authorityFile_withoutCertificates()
{
    TlsTrust trust;
    QCOMPARE(trust.addAuthorities(m_certificates.read(u"ca.key"_s)), 0);
    QCOMPARE(trust.addAuthorities("not a certificate"), 0);
    QVERIFY(trust.authorities().isEmpty());
    // Several in one file.
    QCOMPARE(
        trust.addAuthorities(m_certificates.read(u"ca.pem"_s) + m_certificates.read(u"ca2.pem"_s)),
        2);
}

// An empty keyFile means that the key is looked for in the certificate's own file. Rows with an
// error text end before any server is started, so tls12 matters only for those that load.
void TlsTrustTest::clientCertificate_data()
{
    QTest::addColumn<QString>("certificateFile");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("error"); // empty when the certificate loads
    QTest::addColumn<bool>("tls12");    // the server speaks TLS 1.2 at most

    const QString& pass = TestCertificates::passphrase;
    QTest::newRow("PEM, key apart")
        << u"client.pem"_s << u"client.key"_s << QString() << QString() << false;
    QTest::newRow("PEM, key inside")
        << u"client-both.pem"_s << QString() << QString() << QString() << false;
    QTest::newRow("PEM, key encrypted")
        << u"client.pem"_s << u"client-locked.key"_s << pass << QString() << false;
    QTest::newRow("PKCS#12") << u"client.p12"_s << QString() << pass << QString() << false;
    // Opens only with the legacy provider, whose loading initTestCase() has checked.
    QTest::newRow("PKCS#12, legacy")
        << u"client-legacy.p12"_s << QString() << pass << QString() << false;
    QTest::newRow("PKCS#12, TLS 1.2") << u"client.p12"_s << QString() << pass << QString() << true;
    const QString wrong = u"The passphrase does not open this file."_s;
    QTest::newRow("PKCS#12, wrong passphrase")
        << u"client.p12"_s << QString() << u"guess"_s << wrong << false;
    // A missing passphrase gives the same text as a wrong one.
    QTest::newRow("PKCS#12, no passphrase")
        << u"client-legacy.p12"_s << QString() << QString() << wrong << false;
    QTest::newRow("PEM, wrong passphrase")
        << u"client.pem"_s << u"client-locked.key"_s << u"guess"_s << wrong << false;
    const QString neither = u"This file holds no certificate and key."_s;
    QTest::newRow("certificate without its key")
        << u"client.pem"_s << QString() << QString() << neither << false;
    // The key is a valid one but does not belong to the certificate, and that is told in the same
    // words as a missing key.
    QTest::newRow("key of another certificate")
        << u"client.pem"_s << u"ca.key"_s << QString() << neither << false;
    QTest::newRow("not a certificate")
        << u"client.ext"_s << QString() << QString() << neither << false;
}

// First the loading alone, then the same server twice: without the certificate it must refuse,
// with it it must answer. The refusal shows that the later success is owed to the certificate.
void TlsTrustTest::clientCertificate()
{
    QFETCH(QString, certificateFile);
    QFETCH(QString, keyFile);
    QFETCH(QString, passphrase);
    QFETCH(QString, error);
    QFETCH(bool, tls12);

    const auto loaded = loadClientCertificate(
        m_certificates.read(certificateFile),
        keyFile.isEmpty() ? QByteArray() : m_certificates.read(keyFile), passphrase.toUtf8());
    if (!error.isEmpty()) {
        QVERIFY(std::holds_alternative<ClientCertificateError>(loaded));
        QCOMPARE(clientCertificateErrorText(std::get<ClientCertificateError>(loaded)), error);
        return;
    }
    QVERIFY(std::holds_alternative<std::shared_ptr<const ClientCertificate>>(loaded));
    // A reference into loaded, which therefore has to outlive its use below.
    const auto& certificate = std::get<std::shared_ptr<const ClientCertificate>>(loaded);

    GreetingService server;
    server.start(u"client_certificate_service.py"_s, u"https"_s,
                 {path(u"loopback.pem"_s), path(u"loopback.key"_s), path(u"ca.pem"_s),
                  tls12 ? u"1.2"_s : u"1.3"_s});
    auto trust = std::make_shared<TlsTrust>();
    HttpBounds bounds;
    bounds.caFile = path(u"ca.pem"_s);
    bounds.trust = trust;
    // Without one the server refuses: under TLS 1.2 in the handshake, under TLS 1.3 with an
    // alert that may come after the request.
    const Outcome refused = exchangeWith(server.url(), bounds);
    QVERIFY(refused.failure);
    // Both TLS versions must end in this same kind of refusal, although it reaches the client at
    // different moments.
    QVERIFY2(refused.failure->tls == TlsRefusal::ClientCertificateWanted,
             qPrintable(refused.failure->description));

    // Kept for this server's place only. The bounds already share this trust object, so the next
    // exchange finds the certificate there.
    trust->useClientCertificate(tlsPlace(server.url()), certificate);
    const Outcome outcome = exchangeWith(server.url(), bounds);
    QVERIFY2(outcome.response, outcome.failure ? qPrintable(outcome.failure->description) : "");
    // The service echoes the name in the certificate it was shown, so this proves which one was
    // presented and not merely that some connection was let in.
    QVERIFY2(outcome.response->body.contains("<WhoAmIResult>Test Client</WhoAmIResult>"),
             outcome.response->body.constData());
}

QTEST_GUILESS_MAIN(TlsTrustTest)
#include "test_tls_trust.moc"

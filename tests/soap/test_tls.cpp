// HTTPS on 127.0.0.1 with a certificate authority that the test makes itself with openssl:
// certificates are always checked, and only the test's own authority, given through the
// bounds of the exchange, makes its server trusted.
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/raw_server.h"
#include "support/soap_fixtures.h"
#include "support/test_certificates.h"
#include "support/tls_server.h"

#include <main_window/request/request_path.h>

#include <QSslSocket>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

const QString& request = SoapFixtures::oneValueRequest;

using SoapFixtures::answer;

} // namespace

class TlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void press_https_data();
    void press_https();

private:
    QString path(const QString& file) const { return m_certificates.path(file); }

    TestCertificates m_certificates;
};

// When a check fails here, Qt Test skips the cases, so a machine without TLS gives one clear
// message instead of several odd handshake errors.
void TlsTest::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt Network has no TLS backend");
    QVERIFY(m_certificates.make());
}

// The result column is the whole text of the result field. The row with another host's name trusts
// the authority, so that the name is the only thing left to refuse.
void TlsTest::press_https_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustTestAuthority");
    QTest::addColumn<QString>("result");
    QTest::newRow("authority not trusted") << u"loopback"_s << false
                                           << u"Error: 60 - SSL certificate problem: unable to get "
                                              "local issuer certificate"_s;
    QTest::newRow("certificate names another host")
        << u"other-host"_s << true
        << u"Error: 60 - SSL: no alternative certificate subject name matches target host name "
           "'127.0.0.1'"_s;
    QTest::newRow("trusted authority and matching name") << u"loopback"_s << true << u"7"_s;
}

void TlsTest::press_https()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trustTestAuthority);
    QFETCH(QString, result);

    // A row's certificate names a pair of files: loopback stands for loopback.pem and
    // loopback.key.
    TlsServer server(path(certificate + u".pem"_s), path(certificate + u".key"_s));
    HttpBounds bounds;
    bounds.connect = 10s;
    bounds.idle = 10s;
    if (trustTestAuthority) {
        bounds.caFile = path(u"ca.pem"_s);
    }
    PlainFields fields;
    fields.url = server.url();
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.xmlSoap = request;
    fields.criterios = u"42"_s;
    fields.campos = u"GetValueResult"_s;
    pressAndWait(fields, bounds);

    QCOMPARE(fields.result, result);
    // What else must hold follows from the expected text. For "7" the answer is shown and one
    // request was served; for a text beginning with "Error: " the response field still says
    // waiting and the server has seen no request, because the handshake failed first.
    const bool trusted = !result.startsWith(u"Error: "_s);
    QCOMPARE(fields.wsResponse, trusted ? QString::fromUtf8(answer) : u"waiting...\r\n"_s);
    QCOMPARE(server.requests, trusted ? 1 : 0);
}

QTEST_GUILESS_MAIN(TlsTest)
#include "test_tls.moc"

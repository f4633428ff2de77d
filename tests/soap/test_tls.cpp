// HTTPS on 127.0.0.1 with a certificate authority that the test makes itself with openssl:
// certificates are always checked, and only the test's own authority, given through the
// bounds of the exchange, makes its server trusted.
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/raw_server.h"
#include "support/soap_fixtures.h"

#include <main_window/request/request_path.h>

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

const QString& request = SoapFixtures::oneValueRequest;

using SoapFixtures::answer;

// An HTTPS server in the test's thread, served while the exchange processes events. It answers
// every complete request with `answer`.
class TlsServer : public QObject {
public:
    // Listens on a free port, so url() is valid once the constructor is done. A missing
    // certificate or a failed listen ends the whole program through qFatal, since a constructor
    // cannot use QVERIFY.
    TlsServer(const QString& certificateFile, const QString& keyFile)
    {
        QFile certificate(certificateFile);
        QFile key(keyFile);
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            qFatal("the test certificate cannot be read");
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
        // The key type must match the one made by makeServerCertificate, an elliptic curve key; an
        // RSA key would not load here.
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        m_server.setSslConfiguration(configuration);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &TlsServer::accept);
        if (!m_server.listen(QHostAddress::LocalHost, 0)) {
            qFatal("the TLS server cannot listen");
        }
    }

    QString url() const { return u"https://127.0.0.1:%1/svc"_s.arg(m_server.serverPort()); }
    int requests = 0;

private:
    void accept()
    {
        // Takes all the connections that wait, as one signal may stand for several. QSslServer
        // offers a connection after its handshake, so a client that refuses the certificate does
        // not get this far.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Called whenever bytes arrive, so a request may come in several parts. They are gathered per
    // socket until the head and the announced body are there; until then the method returns and
    // waits for the next signal.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        // Stays 0 when no length is given, so such a request counts as complete at its blank line.
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes before the number is read.
        qsizetype length = 0;
        for (const QByteArray& line : buffer.first(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.sliced(15).trimmed().toLongLong();
            }
        }
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        ++requests;
        // `buffer` refers to the entry removed here and must not be used after this line.
        m_buffers.remove(socket);
        socket->write(httpResponse(200, answer));
        // Closes only after the answer still waiting in the socket has been written.
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

class TlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void press_https_data();
    void press_https();

private:
    bool openssl(const QStringList& arguments);
    bool makeServerCertificate(const QString& name, const QString& subjectAltName);
    QString path(const QString& file) const { return m_dir.filePath(file); }

    QTemporaryDir m_dir;
};

// Runs in the temporary directory, so the bare file names in the arguments land there and vanish
// with it. False covers a program that is not installed, one that takes more than 30 seconds and
// one that reports failure; the warning then shows its error text.
bool TlsTest::openssl(const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(u"openssl"_s, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool TlsTest::makeServerCertificate(const QString& name, const QString& subjectAltName)
{
    QFile extensions(path(name + u".ext"_s));
    if (!extensions.open(QIODevice::WriteOnly)) {
        return false;
    }
    extensions.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
                     subjectAltName.toUtf8() + "\n");
    // Writes the text out to disk before openssl, a separate process, reads the file.
    extensions.close();
    // With -nodes the key is stored without a passphrase, so TlsServer can load it directly.
    return openssl({u"req"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                    u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, name + u".key"_s,
                    u"-out"_s, name + u".csr"_s, u"-subj"_s, u"/CN=loopback service"_s}) &&
           openssl({u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s, u"ca.pem"_s,
                    u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-days"_s, u"2"_s,
                    u"-extfile"_s, name + u".ext"_s, u"-out"_s, name + u".pem"_s});
}

void TlsTest::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt Network has no TLS backend");
    QVERIFY(m_dir.isValid());
    // The authority comes first because both server certificates are signed with it.
    QVERIFY(openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                     u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, u"ca.key"_s,
                     u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                     u"/CN=Loopback Test Authority"_s, u"-addext"_s,
                     u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                     u"keyUsage=critical,keyCertSign,cRLSign"_s}));
    QVERIFY(makeServerCertificate(u"loopback"_s, u"IP:127.0.0.1"_s));
    // Names localhost but not the address 127.0.0.1. The client connects by address, so the name
    // does not match, even though both usually lead to the same machine.
    QVERIFY(makeServerCertificate(u"other-host"_s, u"DNS:localhost,DNS:service.example"_s));
}

void TlsTest::press_https_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustTestAuthority");
    QTest::addColumn<QString>("result");
    QTest::newRow("authority not trusted") << u"loopback"_s << false
                                           << u"Error: 60 - SSL certificate problem: unable to get "
                                              "local issuer certificate"_s;
    // The authority is trusted in this row, so the name alone can cause the error.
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

    TlsServer server(path(certificate + u".pem"_s), path(certificate + u".key"_s));
    HttpBounds bounds;
    bounds.connect = 10s;
    bounds.idle = 10s;
    // Without this the bounds keep their default, and the authority just made is unknown to the
    // client.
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
    // The expected outcome follows from the row's text: "7" means that the answer is shown and one
    // request was served. With an error the handshake fails before any request is sent, so the
    // server must have counted none.
    const bool trusted = !result.startsWith(u"Error: "_s);
    QCOMPARE(fields.wsResponse, trusted ? QString::fromUtf8(answer) : u"waiting...\r\n"_s);
    QCOMPARE(server.requests, trusted ? 1 : 0);
}

QTEST_GUILESS_MAIN(TlsTest)
#include "test_tls.moc"

// HTTPS on 127.0.0.1 with a certificate authority that the test makes itself with openssl:
// certificates are always checked, and only the test's own authority, given through the
// bounds of the exchange, makes its server trusted.
#include "main_window/request_path.h"
#include "support/plain_fields.h"
#include "support/soap_fixtures.h"

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString& request = SoapFixtures::oneValueRequest;

using SoapFixtures::answer;

// An HTTPS server in the test's thread, served while the exchange processes events. It answers
// every complete request with `answer`.
class TlsServer : public QObject {
public:
    TlsServer(const QString& certificateFile, const QString& keyFile)
    {
        QFile certificate(certificateFile);
        QFile key(keyFile);
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            // Ends the whole test program, since no row can run without a server.
            qFatal("the test certificate cannot be read");
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
        // The key's algorithm has to be named and must match the kind of key that
        // makeServerCertificate() creates.
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        // Set before listen(), so that the first connection already uses this certificate and key.
        m_server.setSslConfiguration(configuration);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &TlsServer::accept);
        // Port 0 lets the system choose a free port, which url() reads back. Tests running at the
        // same time therefore do not compete for one.
        if (!m_server.listen(QHostAddress::LocalHost, 0)) {
            qFatal("the TLS server cannot listen");
        }
    }

    QString url() const
    {
        return QStringLiteral("https://127.0.0.1:%1/svc").arg(m_server.serverPort());
    }
    int requests = 0;

private:
    void accept()
    {
        // Takes all the connections that wait, as more than one may be queued by the time this
        // runs.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // A request may arrive in pieces, so each call adds to the connection's buffer and returns
    // until the head and the whole body are there.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        qsizetype length = 0;
        for (const QByteArray& line : buffer.first(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // "content-length:" has 15 characters, and trimmed() drops the blank before the
                // number and the CR that splitting at LF leaves behind. Without such a line the
                // length stays 0.
                length = line.sliced(15).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line that ends the head: with the head ending at 100 and a body of
        // 20, the request is complete at 124 bytes.
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        ++requests;
        // The reference `buffer` points into this entry and must not be used after it is removed.
        m_buffers.remove(socket);
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
        // Closes only after the waiting data has been written, so the answer is not cut off.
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

    // Holds keys and certificates for this run only; the directory is removed with the test
    // object.
    QTemporaryDir m_dir;
};

bool TlsTest::openssl(const QStringList& arguments)
{
    QProcess process;
    // The commands name their files without a path, so they are read and written in the temporary
    // directory. path() gives the full names of the same files.
    process.setWorkingDirectory(m_dir.path());
    process.start(u"openssl"_qs, arguments);
    // False if openssl could not be started or took more than 30 seconds; the exit code is read
    // only after it has finished.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("openssl %s: %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Makes a new key with a signing request, then has the test authority sign it. The authority's
// ca.pem and ca.key must exist by then. The result is name.pem and name.key.
bool TlsTest::makeServerCertificate(const QString& name, const QString& subjectAltName)
{
    QFile extensions(path(name + u".ext"_qs));
    if (!extensions.open(QIODevice::WriteOnly)) {
        return false;
    }
    extensions.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
                     subjectAltName.toUtf8() + "\n");
    // Closing writes the buffered text to disk, where openssl reads it next.
    extensions.close();
    // -nodes leaves the key without a passphrase, so the server can load it without asking for
    // one.
    return openssl({u"req"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs,
                    u"ec_paramgen_curve:prime256v1"_qs, u"-nodes"_qs, u"-keyout"_qs,
                    name + u".key"_qs, u"-out"_qs, name + u".csr"_qs, u"-subj"_qs,
                    u"/CN=loopback service"_qs}) &&
           openssl({u"x509"_qs, u"-req"_qs, u"-in"_qs, name + u".csr"_qs, u"-CA"_qs, u"ca.pem"_qs,
                    u"-CAkey"_qs, u"ca.key"_qs, u"-CAcreateserial"_qs, u"-days"_qs, u"2"_qs,
                    u"-extfile"_qs, name + u".ext"_qs, u"-out"_qs, name + u".pem"_qs});
}

void TlsTest::initTestCase()
{
    // Keeps a proxy set in the environment from being used for the loopback address.
    qputenv("no_proxy", "127.0.0.1,localhost");
    QVERIFY2(QSslSocket::supportsSsl(), "Qt Network has no TLS backend");
    QVERIFY(m_dir.isValid());
    QVERIFY(openssl({u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs,
                     u"ec_paramgen_curve:prime256v1"_qs, u"-nodes"_qs, u"-keyout"_qs, u"ca.key"_qs,
                     u"-out"_qs, u"ca.pem"_qs, u"-days"_qs, u"2"_qs, u"-subj"_qs,
                     u"/CN=Loopback Test Authority"_qs, u"-addext"_qs,
                     u"basicConstraints=critical,CA:TRUE"_qs, u"-addext"_qs,
                     u"keyUsage=critical,keyCertSign,cRLSign"_qs}));
    QVERIFY(makeServerCertificate(u"loopback"_qs, u"IP:127.0.0.1"_qs));
    QVERIFY(makeServerCertificate(u"other-host"_qs, u"DNS:localhost,DNS:service.example"_qs));
}

// Each failing row breaks one condition and keeps the other: a matching name with an unknown
// authority, then a known authority with the wrong name. The last row meets both.
void TlsTest::press_https_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustTestAuthority");
    QTest::addColumn<QString>("result");
    QTest::newRow("authority not trusted") << u"loopback"_qs << false
                                           << u"Error: 60 - SSL certificate problem: unable to get "
                                              "local issuer certificate"_qs;
    QTest::newRow("certificate names another host")
        << u"other-host"_qs << true
        << u"Error: 60 - SSL: no alternative certificate subject name matches target host name "
           "'127.0.0.1'"_qs;
    QTest::newRow("trusted authority and matching name") << u"loopback"_qs << true << u"7"_qs;
}

void TlsTest::press_https()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trustTestAuthority);
    QFETCH(QString, result);

    TlsServer server(path(certificate + u".pem"_qs), path(certificate + u".key"_qs));
    HttpBounds bounds;
    bounds.connect = 10s;
    bounds.idle = 10s;
    if (trustTestAuthority) {
        // The first row leaves caFile as it is, so the test's authority stays unknown to the
        // exchange.
        bounds.caFile = path(u"ca.pem"_qs);
    }
    PlainFields fields;
    fields.url = server.url();
    fields.soapAction = u"urn:test/GetValue"_qs;
    fields.xmlSoap = request;
    fields.criterios = u"42"_qs;
    fields.campos = u"GetValueResult"_qs;
    RequestPath::cmdRequestClick(fields, fields.messageBox(), bounds);

    QCOMPARE(fields.result, result);
    const bool trusted = !result.startsWith(u"Error: "_qs);
    // After a refused certificate the response field still shows the waiting text, so nothing from
    // the server has reached it.
    QCOMPARE(fields.wsResponse, trusted ? QString::fromUtf8(answer) : u"waiting...\r\n"_qs);
    // A count of 0 shows that the exchange stopped before the server received a complete request.
    QCOMPARE(server.requests, trusted ? 1 : 0);
}

// These tests use no widgets; an application object without a GUI is enough for sockets and
// processes.
QTEST_GUILESS_MAIN(TlsTest)
#include "test_tls.moc"

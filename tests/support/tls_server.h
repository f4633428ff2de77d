/*
 * Connections arrive by signal once their handshake is done, and read() collects each one's bytes
 * in a buffer of its own until a whole request is there, then answers and closes. Everything runs
 * on the event loop of the thread that made the object, so a test that blocks without processing
 * events gets no answer. The public counters can be read at any time, while `answer` and
 * `location` are looked up at the moment of responding, so changing them affects the next
 * response.
 */
#pragma once

// An HTTPS server on 127.0.0.1 in the test's thread, served while the exchange processes events.
// It answers every complete request with SoapFixtures::answer, and counts what reached it.

#include "support/raw_server.h"
#include "support/soap_fixtures.h"

#include <QFile>
#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

class TlsServer : public QObject {
public:
    TlsServer(const QString& certificateFile, const QString& keyFile)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(readFile(certificateFile)));
        // The key is parsed as elliptic-curve, which is what TestCertificates generates; a key of
        // another kind would come out null.
        configuration.setPrivateKey(QSslKey(readFile(keyFile), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show none
        m_server.setSslConfiguration(configuration);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &TlsServer::accept);
        connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++handshakes; });
        // Port 0 lets the system choose a free one, which url() and port() report as soon as the
        // constructor returns.
        if (!m_server.listen(QHostAddress::LocalHost, 0)) {
            qFatal("the TLS server cannot listen");
        }
    }

    QString url() const { return u"https://127.0.0.1:%1/svc"_s.arg(m_server.serverPort()); }
    quint16 port() const { return m_server.serverPort(); }

    int handshakes = 0;                       // begun, finished or not
    qint64 bytesReceived = 0;                 // of HTTP, after a handshake that succeeded
    int requests = 0;                         // complete ones
    QByteArray answer = SoapFixtures::answer; // the body of every response
    QByteArray location;                      // when set, every response is a 307 redirect there

private:
    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            qFatal("the test certificate %s cannot be read", qPrintable(name));
        }
        return file.readAll();
    }

    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket)
    {
        // A request may arrive in several pieces; the first one creates the socket's empty entry.
        QByteArray& buffer = m_buffers[socket];
        const QByteArray arrived = socket->readAll();
        bytesReceived += arrived.size();
        buffer += arrived;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        // Stays 0 when the header is absent, so such a request is complete at its blank line.
        qsizetype length = 0;
        for (const QByteArray& line : buffer.first(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                // "content-length:" is 15 characters long; trimming also drops the CR that
                // splitting at LF leaves behind.
                length = line.sliced(15).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line's CR LF CR LF. With headEnd at 120 and a length of 30, the
        // request is complete at 154 bytes.
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        ++requests;
        // This ends the life of what `buffer` refers to, so it must not be used below.
        m_buffers.remove(socket);
        socket->write(location.isEmpty()
                          ? httpResponse(200, answer)
                          : httpResponse(307, {}, {}, "Location: " + location + "\r\n"));
        // Closes only after the pending response is written; the disconnected signal then deletes
        // the socket.
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

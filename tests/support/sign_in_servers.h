#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

// The suite's servers behind a sign-in (tests/services/sign_in_servers.py: apache2 with Basic
// and Digest, NTLM checked by winbind's ntlm_auth, "Negotiate, NTLM", a proxy asking for Basic)
// on free ports of 127.0.0.1; they stop when the suite ends. The including target defines
// WS_TEST_SERVICES_DIR.
class SignInServers {
public:
    // The one user they let in.
    static constexpr char16_t user[] = u"alice";
    static constexpr char16_t password[] = u"Secret-1";
    static constexpr char16_t domain[] = u"TESTDOM";
    static constexpr char16_t realm[] = u"Test realm";

    SignInServers() = default;
    SignInServers(const SignInServers&) = delete;
    SignInServers& operator=(const SignInServers&) = delete;
    ~SignInServers() { stop(); }

    // Starts them and waits for their ports; a failure fails the calling test.
    void start()
    {
        using namespace Qt::StringLiterals;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(u"/usr/bin/python3"_s,
                        {QString::fromUtf8(WS_TEST_SERVICES_DIR) + u"/sign_in_servers.py"_s});
        QVERIFY2(m_process.waitForStarted(10000), "python3 does not start");
        QVERIFY2(m_process.waitForReadyRead(30000), "the servers do not tell their ports");
        const QList<QByteArray> ports = m_process.readLine().trimmed().split(' ');
        QCOMPARE(ports.size(), 4);
        m_apache = ports[0].toInt();
        m_ntlm = ports[1].toInt();
        m_negotiate = ports[2].toInt();
        m_proxy = ports[3].toInt();
    }

    // They end when their standard input closes.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString basicUrl() const { return url(m_apache, "basic/Who"); }
    QString digestUrl() const { return url(m_apache, "digest/Who"); }
    // A WSDL behind Digest that imports a schema behind the same realm.
    QString digestWsdlUrl() const { return url(m_apache, "digest-docs/service.wsdl"); }
    QString ntlmUrl() const { return url(m_ntlm, "Who"); }
    QString negotiateUrl() const { return url(m_negotiate, "Who"); }
    QString proxyUrl() const { return url(m_proxy, ""); }

private:
    static QString url(int port, const char* path)
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(port) + QString::fromLatin1(path);
    }

    QProcess m_process;
    int m_apache = 0;
    int m_ntlm = 0;
    int m_negotiate = 0;
    int m_proxy = 0;
};

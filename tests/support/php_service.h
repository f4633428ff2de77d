#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>

// A PHP script of tests/services served by PHP's built-in server on a free port of 127.0.0.1,
// for the test cases of one suite; stopped when the suite ends. The including target defines
// WS_TEST_SERVICES_DIR.
class PhpService {
public:
    PhpService() = default;
    PhpService(const PhpService&) = delete;
    PhpService& operator=(const PhpService&) = delete;
    ~PhpService() { stop(); }

    // Starts the server and waits for it to tell its port; a failure fails the calling test.
    void start(const QString& script)
    {
        using namespace Qt::StringLiterals;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(
            u"/usr/bin/php"_s,
            {u"-S"_s, u"127.0.0.1:0"_s, QString::fromUtf8(WS_TEST_SERVICES_DIR) + u'/' + script});
        QVERIFY2(m_process.waitForStarted(10000), "php does not start");
        // "... Development Server (http://127.0.0.1:PORT) started"
        static const QRegularExpression started(u"\\(http://127\\.0\\.0\\.1:(\\d+)\\) started"_s);
        QString said;
        while (!started.match(said).hasMatch()) {
            QVERIFY2(m_process.waitForReadyRead(20000), "PHP's server does not tell its port");
            said += QString::fromUtf8(m_process.readAll());
        }
        m_url = u"http://127.0.0.1:%1/"_s.arg(started.match(said).captured(1));
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

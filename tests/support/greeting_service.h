#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// One of the suite's Python services (tests/services/, the spyne greeting service unless named)
// on a free port of 127.0.0.1, for the test cases of one suite; stopped when the suite ends. The
// including target defines WS_TEST_SERVICES_DIR. The greeting service with arguments
// {"soap12"} speaks SOAP 1.2 only.
class GreetingService {
public:
    GreetingService() = default;
    GreetingService(const GreetingService&) = delete;
    GreetingService& operator=(const GreetingService&) = delete;
    ~GreetingService() { stop(); }

    // Starts the service and waits for it to tell its port; a failure fails the calling test.
    void start(const QString& script = QStringLiteral("greeting_service.py"),
               const QString& scheme = QStringLiteral("http"), const QStringList& arguments = {})
    {
        using namespace Qt::StringLiterals;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(u"/usr/bin/python3"_s,
                        QStringList{QString::fromUtf8(WS_TEST_SERVICES_DIR) + u'/' + script} +
                            arguments);
        QVERIFY2(m_process.waitForStarted(10000), "python3 does not start");
        QVERIFY2(m_process.waitForReadyRead(20000), "the service does not tell its port");
        const int port = m_process.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        m_url = u"%1://127.0.0.1:%2/"_s.arg(scheme).arg(port);
    }

    // The service ends when its standard input closes.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.closeWriteChannel();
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

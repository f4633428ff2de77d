// Linked into a program to time its start: when the first message box has been painted, prints
// the monotonic clock in milliseconds and ends the process.

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class GreetingProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && qobject_cast<QMessageBox*>(watched)) {
            m_seen = true;
            // After the paint has gone through, not before.
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("%f\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
                std::fflush(stdout);
                _exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new GreetingProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

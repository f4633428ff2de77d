// Linked into a program to time its start: prints the monotonic clock in milliseconds and ends
// the process when the first message box has been painted, or with WS_PROBE_UNTIL=window, closes
// that greeting at once and waits for the next window to be painted.

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

void printClockAndEnd()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%f\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
    std::fflush(stdout);
    _exit(0);
}

class GreetingProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || widget == nullptr || !widget->isWindow() || m_done) {
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && !m_greeted) {
            m_greeted = true;
            if (!m_untilWindow) {
                m_done = true;
                QTimer::singleShot(0, printClockAndEnd); // after the paint has gone through
            } else {
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        } else if (box == nullptr && m_greeted) {
            m_done = true;
            QTimer::singleShot(0, printClockAndEnd);
        }
        return false;
    }

private:
    const bool m_untilWindow = qEnvironmentVariable("WS_PROBE_UNTIL") == QLatin1String("window");
    bool m_greeted = false;
    bool m_done = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new GreetingProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

#pragma once

#include <main_window/request/request_path.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QLabel;
class frmMain;

// The status label right of "Read WSDL...": what the latest press got, at a glance. While the
// exchange runs it shows the bytes received so far, five times a second; afterwards the status
// line, the body's size and the time from the press to both boxes shown, or why there was no
// answer, and whether the XML response box still holds an earlier one. Its accessible name is
// its text, its description "Status".
class StatusLabel : public QObject {
    Q_OBJECT

public:
    using ResponseText = std::function<QStringView()>;

    StatusLabel(frmMain& window, QLabel* label, ResponseText response);

    // Off, the label is left as it is (the benchmarks weigh a press without it).
    void setUpdating(bool on) { m_updating = on; }

private:
    void started(const RequestPath::Press* press);
    void finished(const RequestPath::PressOutcome& outcome);
    void show(const QString& text);

    QLabel* m_label;
    ResponseText m_response;
    QElapsedTimer m_sincePress;
    QTimer m_receiving;
    qint64 m_received = 0;
    bool m_updating = true;
};

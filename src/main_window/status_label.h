#pragma once

#include <main_window/request/request_path.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QLabel;

// The status label right of "Read WSDL...": what the latest press got, at a glance. While the
// exchange runs it shows the bytes received so far, five times a second; afterwards the status
// line, the body's size and the time from the press to both boxes shown, or why there was no
// answer, and whether the XML response box still holds an earlier one. Its accessible name is
// its text, its description "Status". The window tells it of each press.
class StatusLabel : public QObject {
    Q_OBJECT

public:
    StatusLabel(QLabel* label, QObject* parent);

    // "Get It!!" was pressed: a press begins.
    void pressRequested();
    // The press has dispatched its exchange; its signals tell how it goes.
    void pressStarted(const RequestPath::Press* press);
    // The press has ended, with or without an exchange.
    void pressFinished(const RequestPath::PressOutcome& outcome);

private:
    void show(const QString& text);

    QLabel* m_label;
    QElapsedTimer m_sincePress;
    QTimer m_receiving;
    qint64 m_received = 0;
};

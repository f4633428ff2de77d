/*
 * Turns the signals of a press into the text of one label. The request signal restarts a
 * stopwatch; the start of a press zeroes the byte count and starts a repeating timer, which shows
 * the count last reported; the end stops the timer and shows the outcome with the time elapsed.
 * With updating off, neither the start nor the end of a press sets a text.
 */
#include "status_label.h"

#include "frm_main.h"

#include <main_window/request/exchange_status.h>

#include <QLabel>

StatusLabel::StatusLabel(frmMain& window, QLabel* label, ResponseText response)
    : QObject(&window), m_label(label), m_response(std::move(response))
{
    m_label->setAccessibleDescription(u"Status"_s);
    m_label->setWordWrap(true);
    m_label->clear();
    m_receiving.setInterval(200);
    connect(&m_receiving, &QTimer::timeout, this,
            [this] { show(ExchangeStatus::receivingText(m_received)); });
    connect(&window, &frmMain::pressRequested, this, [this] { m_sincePress.start(); });
    connect(&window, &frmMain::pressStarted, this, &StatusLabel::started);
    connect(&window, &frmMain::pressFinished, this, &StatusLabel::finished);
}

void StatusLabel::started(const RequestPath::Press* press)
{
    if (!m_updating) {
        return;
    }
    m_received = 0;
    // The count as the exchange reports it; the label reads it on its own beat.
    connect(press, &RequestPath::Press::headReceived, this, [this] { m_received = 0; });
    connect(press, &RequestPath::Press::progress, this,
            [this](qint64 received, qint64) { m_received = received; });
    show(ExchangeStatus::receivingText(0));
    m_receiving.start();
}

void StatusLabel::finished(const RequestPath::PressOutcome& outcome)
{
    // Stopped before the check: if updating was switched off during the press, the timer would
    // otherwise go on writing to the label.
    m_receiving.stop();
    if (!m_updating) {
        return;
    }
    const auto sincePress = std::chrono::milliseconds(m_sincePress.elapsed());
    std::optional<ExchangeStatus::SoapFault> fault;
    if (outcome.responseShown) {
        fault = ExchangeStatus::soapFault(m_response());
    }
    show(ExchangeStatus::outcomeText(outcome, sincePress, fault));
}

void StatusLabel::show(const QString& text)
{
    if (m_label->text() != text) {
        m_label->setText(text); // also its accessible name
    }
}

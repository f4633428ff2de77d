/*
 * Turns what a running press reports into label text. The progress signal only stores a count and
 * a repeating timer shows it, so the label changes at the timer's pace however often data arrives.
 * pressRequested has to come before pressFinished, which shows the time elapsed since then.
 */
#include "status_label.h"

#include <main_window/request/exchange_status.h>

#include <QLabel>

StatusLabel::StatusLabel(QLabel* label, QObject* parent) : QObject(parent), m_label(label)
{
    m_label->setAccessibleDescription(u"Status"_s);
    m_label->setWordWrap(true);
    m_label->clear();
    m_receiving.setInterval(200);
    connect(&m_receiving, &QTimer::timeout, this,
            [this] { show(ExchangeStatus::receivingText(m_received)); });
}

void StatusLabel::pressRequested()
{
    m_sincePress.start();
}

void StatusLabel::pressStarted(const RequestPath::Press* press)
{
    m_received = 0;
    // The count as the exchange reports it; the label reads it on its own beat.
    connect(press, &RequestPath::Press::headReceived, this, [this] { m_received = 0; });
    connect(press, &RequestPath::Press::progress, this,
            [this](qint64 received, qint64) { m_received = received; });
    show(ExchangeStatus::receivingText(0));
    m_receiving.start();
}

void StatusLabel::pressFinished(const RequestPath::PressOutcome& outcome)
{
    // Stopped first, or a later beat would write the receiving text over the outcome.
    m_receiving.stop();
    const auto sincePress = std::chrono::milliseconds(m_sincePress.elapsed());
    show(ExchangeStatus::outcomeText(outcome, sincePress));
}

void StatusLabel::show(const QString& text)
{
    if (m_label->text() != text) {
        m_label->setText(text); // also its accessible name
    }
}

#include "colour_schedule.h"

#include <QTimerEvent>

void ColourSchedule::switchOn()
{
    if (m_state == State::Off) {
        m_state = State::Scanning;
    }
}

void ColourSchedule::switchOff()
{
    m_state = State::Off;
    m_timer.stop();
}

void ColourSchedule::textSet()
{
    if (m_state != State::Off) {
        m_state = State::AfterPaint;
    }
}

void ColourSchedule::edited()
{
    if (m_state != State::Off) {
        m_state = State::Scanning;
        m_timer.stop();
    }
}

bool ColourSchedule::painted()
{
    if (m_state != State::AfterPaint) {
        return false;
    }
    // A large answer's press ends with its paint: the scan of the rest of its text waits a
    // moment more, so that the window's last paints and the user's first key do not queue
    // behind its slices.
    m_state = State::AfterMoment;
    return true;
}

void ColourSchedule::update(bool complete)
{
    if (m_state == State::Off || complete) {
        m_timer.stop();
        if (m_state == State::AfterMoment) {
            m_state = State::Scanning;
        }
    } else if (m_held || m_state == State::AfterPaint) {
        // The end of the hold or the paint starts it; a set text keeps its moment's wait.
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        m_timer.start(m_state == State::AfterMoment ? m_moment : 0, m_target);
    }
}

bool ColourSchedule::isDue(const QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        return false;
    }
    if (m_state == State::AfterMoment) {
        m_state = State::Scanning;
        m_timer.start(0, m_target); // the wait is over: slice after slice from now on
    }
    return true;
}

#pragma once

#include <QBasicTimer>

class QObject;
class QTimerEvent;

// When the colouring's scan runs: the state a set text, an edit, a paint and the owner's hold
// leave it in, and the timer that runs the scan's slices on the owner's event loop. What is
// scanned, and how far, is the owner's: it says whether the scan is complete.
class ColourSchedule {
public:
    enum class State {
        Off,         // the text is not coloured
        Scanning,    // slice after slice while the event loop is idle
        AfterPaint,  // a set text: its scan waits for the box's next paint,
        AfterMoment, // and then for afterPaintMs, so that the paint and the next key come first
    };

    // The timer's events go to target; afterPaintMs is the moment after a set text's paint.
    ColourSchedule(QObject* target, int afterPaintMs) : m_target(target), m_moment(afterPaintMs) {}

    State state() const { return m_state; }
    bool isOn() const { return m_state != State::Off; }

    void switchOn();
    void switchOff();
    // A set text's scan waits for the next paint; nothing changes while the colouring is off.
    void textSet();
    // What the user changed is scanned on at once, not after a set text's wait.
    void edited();
    // Holds the scan (while an exchange needs the event loop, say) or lets it go on.
    void hold(bool held) { m_held = held; }
    // The box painted: true when that ends a set text's wait for it.
    bool painted();
    // Starts or stops the timer as the state, the hold and the scan's progress ask.
    void update(bool complete);
    // Whether event is this schedule's: a slice is due.
    bool isDue(const QTimerEvent* event);

private:
    QObject* m_target;
    int m_moment;
    State m_state = State::Off;
    bool m_held = false;
    QBasicTimer m_timer;
};

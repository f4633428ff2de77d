#pragma once

#include <functional>

class QEvent;

// Lets the user end an exchange that is waiting. The window says which input asks for it
// (Escape), since this layer knows no keys, and asks for it itself when it is closed; the wait
// notices within a few milliseconds and the exchange fails as cancelled.
class Cancellation {
public:
    // Whether an input event that arrives during the wait asks to cancel.
    std::function<bool(const QEvent&)> asksToCancel;

    void request() { m_requested = true; }
    void reset() { m_requested = false; }
    bool requested() const { return m_requested; }

private:
    bool m_requested = false;
};

#pragma once

#include <QObject>

class Cancellation;

// While it lives, user input to the application (keys, mouse, wheel, touch) is discarded, not
// queued: a click made during an exchange must not act afterwards. A key that `cancel` names
// (Escape) acts: it asks to end the exchange. Closing a window is let through; the main window
// ends the exchange when it closes.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(Cancellation* cancel = nullptr);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Cancellation* m_cancel;
};

#pragma once

#include <QObject>

// While it lives, user input to the application (keys, mouse, wheel, touch, closing a window)
// is discarded, not queued: a click made during an exchange must not act afterwards.
class InputBlocker : public QObject {
public:
    InputBlocker();
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

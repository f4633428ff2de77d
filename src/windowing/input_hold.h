#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAbstractButton;
class QShortcut;
class QWidget;

// While it lives no control of a window takes input, by any route, and its Escape shortcut is
// on; once it has lived a moment each control is disabled (the boxes keeping their look). Its
// end gives the controls back as they were, check boxes and focus included.
class InputHold {
public:
    // window's focus and the controls (labels aside) are held; escape is enabled until the end.
    InputHold(QWidget& window, const QHash<QString, QWidget*>& controls, QShortcut& escape);
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

private:
    void show();

    QShortcut& m_escape;
    QPointer<QWidget> m_focusBefore;
    QHash<QWidget*, Qt::FocusPolicy> m_focusPolicies; // the held controls' own
    QHash<QAbstractButton*, bool> m_checked;          // the checkable buttons' states
    QTimer m_show;
};

#include "input_hold.h"

#include <textview/fast_text_view.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace {

// How long a hold lasts before the controls show that they take no input: a press that answers
// sooner does not make the window flicker.
constexpr std::chrono::milliseconds showAfter(100);

} // namespace

InputHold::InputHold(QWidget& window, const QHash<QString, QWidget*>& controls, QShortcut& escape)
    : m_escape(escape)
{
    // Input stops at once, at no cost to a press that answers quickly: no control can take the
    // focus or the mouse. The buttons' handlers do nothing while a press runs; a check box is
    // set back as it was, should an accessibility action toggle it before it is disabled.
    QWidget* focused = window.focusWidget();
    m_focusBefore = focused;
    // A button may keep the focus (its click does nothing now); a box may not.
    if (focused != nullptr && qobject_cast<QPushButton*>(focused) == nullptr) {
        focused->clearFocus();
    }
    for (QWidget* control : controls) {
        if (qobject_cast<QLabel*>(control) != nullptr) {
            continue; // labels take no input
        }
        m_focusPolicies.insert(control, control->focusPolicy());
        control->setFocusPolicy(Qt::NoFocus);
        control->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (auto* button = qobject_cast<QAbstractButton*>(control);
            button != nullptr && button->isCheckable()) {
            m_checked.insert(button, button->isChecked());
        }
    }
    m_escape.setEnabled(true);
    m_show.setSingleShot(true);
    m_show.setInterval(showAfter);
    QObject::connect(&m_show, &QTimer::timeout, &m_show, [this] { show(); });
    m_show.start();
}

InputHold::~InputHold()
{
    m_show.stop();
    m_escape.setEnabled(false);
    for (auto it = m_focusPolicies.cbegin(); it != m_focusPolicies.cend(); ++it) {
        it.key()->setEnabled(true);
        it.key()->setFocusPolicy(it.value());
        it.key()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    for (auto it = m_checked.cbegin(); it != m_checked.cend(); ++it) {
        it.key()->setChecked(it.value());
    }
    if (m_focusBefore != nullptr && !m_focusBefore->hasFocus()) {
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
}

void InputHold::show()
{
    // The hold has lasted a moment: every control now says it takes no input, to the eye and to
    // assistive technology.
    for (QWidget* control : m_focusPolicies.keys()) {
        if (qobject_cast<FastTextView*>(control) != nullptr) {
            // The boxes keep their texts' look: what they show is still to be read.
            QPalette palette = control->palette();
            for (const QPalette::ColorRole role :
                 {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::WindowText,
                  QPalette::Highlight, QPalette::HighlightedText, QPalette::PlaceholderText}) {
                palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
            }
            control->setPalette(palette);
        }
        control->setEnabled(false);
    }
}

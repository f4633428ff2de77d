/*
 * Swallows keyboard, mouse, touch, tablet and drag events for the whole application, by acting as
 * an event filter on the application object from construction to destruction. Only a key press can
 * have an effect: if the cancellation's own test accepts it, the request to cancel is made. Other
 * events, such as painting, timers and closing, take their usual way.
 */
#include "input_blocker.h"

#include "cancellation.h"

#include <QCoreApplication>
#include <QEvent>

InputBlocker::InputBlocker(Cancellation* cancel) : m_cancel(cancel)
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

InputBlocker::~InputBlocker()
{
    // Looked up again, since the application object may be gone by now.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // asksToCancel may be unset, so it is tested before it is called.
        if (m_cancel != nullptr && m_cancel->asksToCancel && m_cancel->asksToCancel(*event)) {
            m_cancel->request();
        }
        // A key that cancels is swallowed too, so it does nothing else in the focused widget.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

#pragma once

#include <QPointer>
#include <QWidget>

// Shows the window held in slot, modeless, creating it with create() when there is none or
// the one there has been closed; a window already shown is brought to the front, not doubled.
// Windows made here are top-level with no owner and are deleted when closed, so an open one
// keeps the application running after its opener has closed.
template <typename Window, typename Create>
Window* showWindow(QPointer<Window>& slot, Create create)
{
    if (slot.isNull() || !slot->isVisible()) {
        if (!slot.isNull()) {
            slot->deleteLater(); // closed, waiting to be deleted
        }
        slot = create();
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.data();
}

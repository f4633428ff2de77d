#pragma once

#include <QApplication>
#include <QWidget>

// The top-level window of that type on screen (the last one, should there be several), or null.
template <typename Window> Window* shownWindow()
{
    Window* shown = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* top : windows) {
        if (auto* found = qobject_cast<Window*>(top); found != nullptr && found->isVisible()) {
            shown = found;
        }
    }
    return shown;
}

#pragma once

#include "control_table.h"

#include <QHash>
#include <QString>

class QIcon;
class QWidget;

using Controls = QHash<QString, QWidget*>;

// Gives window its name, caption, icon and client size and creates its controls as children, each
// at its place with its initial content, in the focus order of the table. The window keeps
// its size only as a start: the user may resize it, and nothing moves.
Controls buildWindow(QWidget& window, const WindowTable& table);

// The widget that takes the focus for control: the control or its focus proxy.
QWidget* focusTarget(QWidget* control);

// The icon of the desktop's icon theme, or where the theme has none, the pictures.
QIcon windowIcon(const WindowIcon& icon);

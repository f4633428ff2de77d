#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of frameSize (its frame included) goes beside the frame `opener` so that it
// lies within `screen`: to its right where that fits, else to its left, else on the side with
// more room, moved in as far as it must; its top level with the opener's, within the screen.
QPoint placeBeside(const QRect& opener, const QSize& frameSize, const QRect& screen);

// Moves window, not yet shown, beside opener on opener's screen (its available part).
void moveBeside(QWidget& window, const QWidget& opener);

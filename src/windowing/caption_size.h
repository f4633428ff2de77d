#pragma once

#include <QList>

class QWidget;

// Gives the captions of one window (labels, check boxes, buttons with a caption) one font size:
// the largest, up to the smallest of their own sizes, at which every one of them fits its fixed
// place, a label wrapping onto more lines where its place is tall enough. Below the smallest
// readable size it goes no further, fitting or not. Returns the size given, in points.
qreal shareCaptionSize(const QList<QWidget*>& captions);

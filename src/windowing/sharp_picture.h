#pragma once

#include <QPixmap>

// The picture to draw on a screen of ratio device pixels per point. Where the screen has one,
// or no larger rendering of the picture exists, the picture itself, which the painter blows up
// on a denser screen. Otherwise the larger rendering drawn down to as many device pixels as the
// picture covers there, so that the sign stays sharp at the same size in points.
QPixmap sharpPicture(const QPixmap& picture, const QPixmap& larger, qreal ratio);

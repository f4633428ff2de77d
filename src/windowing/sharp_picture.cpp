/*
 * Chooses between a picture and its larger rendering, which is never scaled up.
 */
#include "sharp_picture.h"

QPixmap sharpPicture(const QPixmap& picture, const QPixmap& larger, qreal ratio)
{
    if (ratio <= 1.0 || larger.isNull() || picture.isNull()) {
        return picture;
    }
    const QSizeF points = picture.deviceIndependentSize();
    // 32 points at a ratio of 1.5 need 48 pixels; a larger rendering of 40 is then passed over.
    const QSize needed(qRound(points.width() * ratio), qRound(points.height() * ratio));
    if (larger.width() < needed.width() || larger.height() < needed.height()) {
        return picture;
    }
    QPixmap sharp = larger.scaled(needed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sharp.setDevicePixelRatio(ratio);
    return sharp;
}

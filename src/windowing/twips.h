#pragma once

#include <QRect>
#include <QSize>

// Places and sizes of the windows are given in twips (1/1440 inch). At 96 dpi 15 twips make one
// pixel; Qt's device-independent pixels are 96 dpi pixels, so high-DPI scaling keeps the layout.
namespace Twips {

inline constexpr int perPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips + perPixel / 2) / perPixel;
}

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    QRect toPixels() const
    {
        return {Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                Twips::toPixels(height)};
    }
};

struct Size {
    int width = 0;
    int height = 0;

    QSize toPixels() const { return {Twips::toPixels(width), Twips::toPixels(height)}; }
};

} // namespace Twips

#include "xml_palette.h"

#include <cmath>

namespace XmlPalette {

namespace {

double luminance(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

struct Hue {
    int hue; // -1: grey
    int saturation;
};

// In the order of XmlLexer::Style.
constexpr std::array<Hue, XmlLexer::styleCount> hues{{
    {0, 0},     // text: the palette's own
    {220, 200}, // element names: blue
    {25, 200},  // attribute names: brown
    {130, 180}, // attribute values: green
    {-1, 0},    // comments: grey
    {280, 150}, // CDATA: purple
    {180, 200}, // processing instructions: teal
    {330, 200}, // references: magenta
}};

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colours colours(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const double wanted = std::max(4.5, std::min(7.0, contrast(text, base)));
    const bool darkBase = luminance(base) < 0.18;
    Colours result;
    result[0] = text;
    for (size_t style = 1; style < hues.size(); ++style) {
        const Hue hue = hues[style];
        // From the middle lightness towards black or white until it stands out enough.
        QColor colour;
        for (int lightness = 128; lightness >= 0 && lightness <= 255;
             lightness += darkBase ? 4 : -4) {
            colour = QColor::fromHsl(hue.hue, hue.saturation, lightness);
            if (contrast(colour, base) >= wanted) {
                break;
            }
        }
        // A base of middle grey leaves no hue enough contrast: the text colour then.
        result[style] = contrast(colour, base) >= wanted ? colour : text;
    }
    return result;
}

} // namespace XmlPalette

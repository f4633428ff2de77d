#pragma once

#include <textview/scan/xml_lexer.h>

#include <QColor>
#include <QPalette>

#include <array>

// The XML colouring's colours, made from a palette: each style a hue of its own, as dark (on a
// light base) or as light (on a dark one) as it takes to stand out from the base by at least
// 4.5 : 1, or by as much as the palette's own text does up to 7 : 1 (high-contrast themes).
// Text keeps the palette's text colour.
namespace XmlPalette {

using Colours = std::array<QColor, XmlLexer::styleCount>;

Colours colours(const QPalette& palette);

// The contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b);

} // namespace XmlPalette

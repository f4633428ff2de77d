/*
 * Turns single values into attribute text, and builds the gradient stops and path data from them.
 * Nothing is kept between calls, and the caller writes the elements around the pieces.
 */
#pragma once

// Pieces of SVG text written from Qt's shapes and colours, so that a scalable icon is made of the
// same shapes as its pictures.

#include <QColor>
#include <QGradient>
#include <QPainterPath>
#include <QRegularExpression>
#include <QString>

namespace Svg {

using namespace Qt::StringLiterals;

inline QString number(qreal value)
{
    // The three fixed decimals guarantee a point, so only zeros after it are cut: 10.000 becomes
    // 10 and 2.500 becomes 2.5.
    return QString::number(value, 'f', 3).remove(QRegularExpression(u"\\.?0+$"_s));
}

inline QString colour(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

inline QString stops(const QGradient& gradient)
{
    QString stops;
    for (const QGradientStop& stop : gradient.stops()) {
        // Opacity is written separately because colour() drops the alpha.
        stops += u"      <stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\"/>\n"_s.arg(
            number(stop.first), colour(stop.second), number(stop.second.alphaF()));
    }
    return stops;
}

inline QString path(const QPainterPath& path)
{
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = number(e.x) + u',' + number(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            data += u'M' + point;
            break;
        case QPainterPath::LineToElement:
            data += u'L' + point;
            break;
        // Qt stores a cubic curve as this element and two data elements, which together give C and
        // its three points.
        case QPainterPath::CurveToElement:
            data += u'C' + point;
            break;
        case QPainterPath::CurveToDataElement:
            data += u' ' + point;
            break;
        }
    }
    return data;
}

inline QString fillRule(const QPainterPath& path)
{
    // Written out because the defaults differ: odd-even for a QPainterPath, nonzero in SVG.
    return path.fillRule() == Qt::WindingFill ? u"nonzero"_s : u"evenodd"_s;
}

} // namespace Svg

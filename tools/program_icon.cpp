#include "program_icon.h"

#include "svg_writing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The shapes of the icon at one size, in pixels, drawn in this order.
struct Shapes {
    // The envelope: its edge, the paper inside it and the flap's two folds.
    QPainterPath edge;
    QPainterPath paper;
    QLinearGradient paperFill;
    QPainterPath flap;
    // The arrow: a light rim where it lies on the envelope, its edge and its body.
    QPainterPath rim;
    QPainterPath arrowEdge;
    QPainterPath arrowBody;
    QLinearGradient arrowFill;
};

const QColor edgeColour{0x33, 0x44, 0x5c};
const QColor rimColour{0xff, 0xff, 0xff};
const QColor arrowEdgeColour{0x1a, 0x6a, 0x2a};

// A band of width around path, cut to where it keeps inside or outside.
QPainterPath band(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    return stroker.createStroke(path);
}

Shapes shapes(int size)
{
    // Designed on a grid of 16; every edge that runs straight across is put on a whole pixel.
    const qreal unit = size / 16.0;
    const auto onPixel = [unit](qreal units) { return std::round(units * unit); };
    const qreal line = std::max(1.0, std::round(size / 20.0));

    Shapes s;
    const QRectF envelope(QPointF(onPixel(0.25), onPixel(1)), QPointF(onPixel(14), onPixel(11.5)));
    s.edge.addRect(envelope);
    const QRectF paper = envelope.adjusted(line, line, -line, -line);
    s.paper.addRect(paper);
    s.paperFill = QLinearGradient(paper.topLeft(), paper.bottomLeft());
    s.paperFill.setColorAt(0, QColor(0xff, 0xfd, 0xf4));
    s.paperFill.setColorAt(1, QColor(0xe8, 0xe0, 0xc8));

    // The folds run from the upper corners to a point a little below the middle.
    QPainterPath folds;
    folds.moveTo(paper.topLeft());
    folds.lineTo(paper.center().x(), paper.top() + paper.height() * 0.58);
    folds.lineTo(paper.topRight());
    s.flap = band(folds, line).intersected(s.paper);

    // The arrow points right from the envelope's lower right corner.
    const qreal shaftTop = onPixel(9.5);
    const qreal shaftBottom = onPixel(12.5);
    const qreal headTop = onPixel(7.5);
    const qreal headBottom = onPixel(14.75);
    const qreal middle = (headTop + headBottom) / 2;
    const qreal back = onPixel(5.5);
    const qreal headBase = onPixel(10.5);
    const qreal tip = size - onPixel(0.1);
    QPainterPath arrow;
    arrow.moveTo(back, shaftTop);
    arrow.lineTo(headBase, shaftTop);
    arrow.lineTo(headBase, headTop);
    arrow.lineTo(tip, middle);
    arrow.lineTo(headBase, headBottom);
    arrow.lineTo(headBase, shaftBottom);
    arrow.lineTo(back, shaftBottom);
    arrow.closeSubpath();

    s.rim = band(arrow, 2 * line).united(arrow).intersected(s.edge);
    // Small arrows are all body; from 32 pixels on they have an edge, thinner than the envelope's.
    const qreal arrowLine = size >= 32 ? std::max(1.0, std::round(line * 0.6)) : 0;
    s.arrowEdge = arrow;
    s.arrowBody = arrowLine > 0 ? arrow.subtracted(band(arrow, 2 * arrowLine)) : arrow;
    s.arrowFill = QLinearGradient(0, headTop, 0, headBottom);
    s.arrowFill.setColorAt(0, QColor(0x5c, 0xc8, 0x5a));
    s.arrowFill.setColorAt(1, QColor(0x25, 0x8c, 0x35));
    return s;
}

} // namespace

QImage programIcon(int size)
{
    const Shapes s = shapes(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillPath(s.edge, edgeColour);
    p.fillPath(s.paper, s.paperFill);
    p.fillPath(s.flap, edgeColour);
    p.fillPath(s.rim, rimColour);
    p.fillPath(s.arrowEdge, arrowEdgeColour);
    p.fillPath(s.arrowBody, s.arrowFill);
    return image;
}

QByteArray programIconSvg(int size)
{
    const Shapes s = shapes(size);
    const auto gradient = [](const QString& id, const QLinearGradient& g) {
        return u"    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
               "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n"_s.arg(
                   id, Svg::number(g.start().x()), Svg::number(g.start().y()),
                   Svg::number(g.finalStop().x()), Svg::number(g.finalStop().y())) +
               Svg::stops(g) + u"    </linearGradient>\n"_s;
    };
    const auto path = [](const QPainterPath& shape, const QString& fill) {
        return u"  <path fill=\"%1\" fill-rule=\"%2\" d=\"%3\"/>\n"_s.arg(
            fill, Svg::fillRule(shape), Svg::path(shape));
    };
    QString svg;
    svg += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
           "viewBox=\"0 0 %1 %1\">\n  <defs>\n"_s.arg(size);
    svg += gradient(u"paper"_s, s.paperFill) + gradient(u"arrow"_s, s.arrowFill);
    svg += u"  </defs>\n"_s;
    svg += path(s.edge, Svg::colour(edgeColour));
    svg += path(s.paper, u"url(#paper)"_s);
    svg += path(s.flap, Svg::colour(edgeColour));
    svg += path(s.rim, Svg::colour(rimColour));
    svg += path(s.arrowEdge, Svg::colour(arrowEdgeColour));
    svg += path(s.arrowBody, u"url(#arrow)"_s);
    svg += u"</svg>\n"_s;
    return svg.toUtf8();
}

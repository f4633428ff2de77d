// Draws the program's pictures: the question-mark sign of the help buttons, the three screen
// captures of the help windows, a browser showing a made-up service's description pages, and the
// program's icon (program_icon.cpp).
// Run by scripts/draw-pictures; the pictures are kept in src/resources/, the icons in
// packaging/icons/.

#include "program_icon.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Shared by the address bar and the sample request, so the pictures agree on one address.
const QString host = u"services.example.com"_s;
// Starts with a slash because it is appended straight to host and also stands alone as the target
// of the POST line.
const QString servicePath = u"/QuoteDemo/QuoteService.asmx"_s;

QFont font(const QString& family, int pixelSize, bool bold = false)
{
    QFont f(family);
    // Pixels, not points, so that text fits the fixed pixel layouts below whatever resolution the
    // screen reports.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont sans(int pixelSize, bool bold = false)
{
    return font(u"DejaVu Sans"_s, pixelSize, bold);
}

QFont mono(int pixelSize)
{
    return font(u"DejaVu Sans Mono"_s, pixelSize);
}

// The round blue sign with a white question mark, filling a rectangle of size.
struct Sign {
    QRectF disc;
    // Pen width of the rim; sign() replaces it with one that suits the height.
    qreal edge = 1;
    QColor edgeColour{0x06, 0x22, 0x5c};
    QRadialGradient fill;
    // A soft gloss over the upper half.
    QRectF gloss;
    QLinearGradient shine;
    QPainterPath mark;
    QPointF shadowOffset;
    QColor shadowColour{0x04, 0x1c, 0x4e, 140};
};

// Works out the whole geometry without painting. Measures are mostly fractions of the width or
// height, so the small and the large sign look alike.
Sign sign(QSizeF size)
{
    Sign s;
    const qreal w = size.width();
    const qreal h = size.height();
    // A thirtieth of the height, but never under one pixel: a height of 219 gives 7.3, and one of
    // 20 gives 1.
    s.edge = qMax(1.0, h / 30.0);
    // A pen is centred on the outline it follows, so the disc is inset by half the edge on each
    // side; otherwise the rim would be cut off at the picture's borders.
    s.disc = QRectF(s.edge / 2, s.edge / 2, w - s.edge, h - s.edge);

    // The centre lies up and to the left of the disc's own, which makes the light seem to come
    // from there. Beyond the radius the last, darkest colour goes on.
    s.fill = QRadialGradient(s.disc.center() - QPointF(w * 0.18, h * 0.2), w * 0.75);
    s.fill.setColorAt(0.0, QColor(0x8c, 0xc4, 0xff));
    s.fill.setColorAt(0.45, QColor(0x1f, 0x6f, 0xd8));
    s.fill.setColorAt(1.0, QColor(0x0a, 0x2f, 0x7a));

    s.gloss = QRectF(w * 0.2, h * 0.06, w * 0.6, h * 0.38);
    s.shine = QLinearGradient(s.gloss.topLeft(), s.gloss.bottomLeft());
    s.shine.setColorAt(0.0, QColor(255, 255, 255, 150));
    s.shine.setColorAt(1.0, QColor(255, 255, 255, 0));

    // The mark as a path, so that it is centred on its ink, not on the font's line box.
    QPainterPath mark;
    mark.addText(0, 0, font(u"DejaVu Sans"_s, int(h * 0.7), true), u"?"_s);
    const QRectF ink = mark.boundingRect();
    // Brings the ink to 62% of the height, about 21.7 pixels in a sign 35 high. The font size
    // above therefore sets only the starting outline, not the final size.
    const qreal scale = (h * 0.62) / ink.height();
    QTransform place;
    // QTransform applies the step added last first: the ink's centre moves to the origin, is
    // scaled there, and then goes to the middle of the sign, one hundredth of the height lower. In
    // another order the scaling would also shift the mark.
    place.translate(w / 2, h / 2 + h * 0.01);
    place.scale(scale, scale);
    place.translate(-ink.center().x(), -ink.center().y());
    s.mark = place.map(mark);
    s.shadowOffset = QPointF(h / 60.0 + 0.5, h / 60.0 + 0.5);
    return s;
}

QImage questionMark(QSize size)
{
    const Sign s = sign(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners around the disc are not painted later,
    // so they must be cleared here.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(QPen(s.edgeColour, s.edge));
    p.setBrush(s.fill);
    p.drawEllipse(s.disc);

    // The gloss comes after the disc and before the mark, so it lightens the blue but leaves the
    // mark and its shadow alone.
    p.setPen(Qt::NoPen);
    p.setBrush(s.shine);
    p.drawEllipse(s.gloss);

    p.setBrush(s.shadowColour);
    p.drawPath(s.mark.translated(s.shadowOffset));
    p.setBrush(Qt::white);
    p.drawPath(s.mark);
    return image;
}

// Light top and left edges make the rectangle look raised; sunken swaps the two colours. The
// bottom and right lines are drawn last and so own the two corners they share with the first pair.
void drawBevel(QPainter& p, const QRect& r, bool sunken)
{
    p.fillRect(r, QColor(0xec, 0xe9, 0xe0));
    p.setPen(sunken ? QColor(0x80, 0x80, 0x80) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunken ? Qt::white : QColor(0x80, 0x80, 0x80));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A browser's title bar, toolbar and address bar on a description page's address.
QImage addressBar()
{
    // The layout is absolute: title bar 22 high, toolbar 26 and address bar 30 make 78. The three
    // strips cover every pixel, which is why the image needs no fill first.
    QImage image(504, 78, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Title bar.
    QLinearGradient title(0, 0, 0, 22);
    title.setColorAt(0, QColor(0x3a, 0x6e, 0xc6));
    title.setColorAt(1, QColor(0x1b, 0x45, 0x94));
    p.fillRect(0, 0, 504, 22, title);
    p.setPen(Qt::white);
    p.setFont(sans(12, true));
    p.drawText(QRect(8, 0, 400, 22), Qt::AlignVCenter | Qt::AlignLeft,
               u"QuoteService Web Service - Web Browser"_s);
    // The boxes start at 446, 465 and 484. The symbols below have fixed coordinates centred on
    // them, so both must move together.
    for (int i = 0; i < 3; ++i) {
        const QRect box(446 + i * 19, 3, 16, 16);
        p.setPen(QColor(0xff, 0xff, 0xff, 200));
        p.setBrush(i == 2 ? QColor(0xd0, 0x45, 0x2c) : QColor(0x2d, 0x5c, 0xb4));
        p.drawRoundedRect(box, 3, 3);
    }
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(450, 15, 458, 15);         // minimise
    p.drawRect(QRectF(469.5, 7.5, 8, 8)); // maximise
    p.drawLine(488, 7, 496, 15);          // close
    p.drawLine(496, 7, 488, 15);

    // Toolbar with back, forward and reload.
    p.fillRect(0, 22, 504, 26, QColor(0xec, 0xe9, 0xe0));
    const QColor green(0x2f, 0x9e, 0x3c);
    // Back is in full green, forward in a pale one, as if there were no page to go forward to.
    for (int i = 0; i < 2; ++i) {
        const QPointF c(16 + i * 26, 35);
        p.setPen(QColor(0x1d, 0x6b, 0x27));
        p.setBrush(i == 0 ? green : QColor(0xa8, 0xc8, 0xa8));
        p.drawEllipse(c, 10, 10);
        QPainterPath arrow;
        // Mirrors the arrow head: back has its tip at 16 - 5 = 11 and its base at 17, forward its
        // tip at 42 + 5 = 47 and its base at 41.
        const qreal d = i == 0 ? -1 : 1;
        arrow.moveTo(c + QPointF(5 * d, 0));
        arrow.lineTo(c + QPointF(-1 * d, -5));
        arrow.lineTo(c + QPointF(-1 * d, 5));
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        // The shaft starts at the head's base and runs away from the tip: from 17 to 22 for back,
        // from 36 to 41 for forward.
        p.fillRect(QRectF(c.x() - (i == 0 ? -1 : 6), c.y() - 1.5, 5, 3), Qt::white);
    }
    p.setFont(sans(11));
    p.setPen(Qt::black);
    p.drawText(QRect(66, 22, 120, 26), Qt::AlignVCenter, u"Back   Forward"_s);
    p.setPen(QColor(0xc0, 0xbc, 0xb0));
    p.drawLine(0, 47, 504, 47);

    // Address bar.
    p.fillRect(0, 48, 504, 30, QColor(0xec, 0xe9, 0xe0));
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.setFont(sans(11));
    p.drawText(QRect(6, 48, 60, 30), Qt::AlignVCenter, u"Address"_s);
    const QRect field(58, 53, 400, 20);
    p.setPen(QColor(0x7f, 0x9d, 0xb9));
    p.setBrush(Qt::white);
    p.drawRect(field);
    // A page symbol before the address.
    p.setPen(QColor(0x55, 0x77, 0xaa));
    p.setBrush(QColor(0xf4, 0xf8, 0xff));
    p.drawRect(QRect(62, 56, 11, 14));
    p.drawLine(64, 60, 71, 60);
    p.drawLine(64, 63, 71, 63);
    p.drawLine(64, 66, 71, 66);
    p.setPen(Qt::black);
    p.setFont(sans(12));
    // The 18 pixels on the left clear the page symbol: the text starts at 76, and the symbol ends
    // at about 73.
    p.drawText(field.adjusted(18, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               u"http://"_s + host + servicePath);
    drawBevel(p, QRect(464, 53, 34, 20), false);
    p.setPen(Qt::black);
    p.setFont(sans(11, true));
    p.drawText(QRect(464, 53, 34, 20), Qt::AlignCenter, u"Go"_s);
    return image;
}

// The SOAP 1.1 section of the description page of one method, as a browser shows it: a
// heading, a line of text and the sample request in a box. The lines from firstFramed to
// lastFramed are framed in red.
QImage soapSection(QSize size, const QStringList& lines, int firstFramed, int lastFramed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(QColor(0x00, 0x33, 0x66));
    p.setFont(sans(15, true));
    p.drawText(QPoint(12, 22), u"SOAP 1.1"_s);
    p.setPen(QColor(0x22, 0x22, 0x22));
    p.setFont(sans(12));
    p.drawText(QPoint(12, 44), u"A sample request and response in SOAP 1.1. Put "
                               "real values where the placeholders stand."_s);

    const int lineHeight = 15;
    const int top = 54;
    // The height follows the number of lines, not the picture's: 15 lines give 12 + 225 + 8 = 245,
    // so the box ends at 299. The caller has to choose a size that suits its lines.
    const QRect box(12, top, size.width() - 24, 12 + lines.size() * lineHeight + 8);
    p.setPen(QColor(0xc8, 0xc8, 0xb4));
    p.setBrush(QColor(0xf2, 0xf2, 0xe4));
    p.drawRect(box);

    // Must be set before the loop, since the widths measured there come from the painter's current
    // font.
    p.setFont(mono(12));
    const int textLeft = 20;
    const int firstBaseline = top + 18;
    int widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        p.setPen(QColor(0x00, 0x00, 0x66));
        p.drawText(QPoint(textLeft, firstBaseline + int(i) * lineHeight), lines[i]);
        // Both limits are indexes from 0 and inclusive. The measured width includes a line's
        // indentation, as the frame starts at the common left margin.
        if (i >= firstFramed && i <= lastFramed) {
            widest = qMax(widest, p.fontMetrics().horizontalAdvance(lines[i]));
        }
    }

    const QRectF frame(textLeft - 5.5, firstBaseline + firstFramed * lineHeight - 13, widest + 11,
                       (lastFramed - firstFramed + 1) * lineHeight + 4.5);
    p.setPen(QPen(QColor(0xe0, 0x10, 0x10), 2.5));
    // Without this the box's brush would still be set and the frame would paint over the text.
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    return image;
}

// SOAPAction has to stay the last entry: main() frames the header's last line in the picture about
// it.
QStringList requestHeader()
{
    return {
        u"POST "_s + servicePath + u" HTTP/1.1"_s,
        u"Host: "_s + host,
        u"Content-Type: text/xml; charset=utf-8"_s,
        u"Content-Length: length"_s,
        u"SOAPAction: \"http://"_s + host + u"/QuoteDemo/GetQuote\""_s,
    };
}

// The namespace is the SOAPAction value without its final /GetQuote, so the two have to change
// together. The leading spaces are drawn as the indentation.
QStringList requestBody()
{
    return {
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s,
        u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"_s,
        u"  <soap:Body>"_s,
        u"    <GetQuote xmlns=\"http://"_s + host + u"/QuoteDemo\">"_s,
        u"      <symbol>string</symbol>"_s,
        u"      <market>string</market>"_s,
        u"    </GetQuote>"_s,
        u"  </soap:Body>"_s,
        u"</soap:Envelope>"_s,
    };
}

// quality as QImage::save takes it; the pictures are kept as they were first written.
bool save(const QImage& image, const QDir& dir, const QString& name, const char* format,
          int quality = 92)
{
    const QString path = dir.filePath(name);
    // For PNG the quality affects only the compression, not the pixels; for JPG it also decides
    // how much detail is lost. -1 asks for Qt's default.
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

// The program's icon at the sizes of the hicolor theme, in folders named as there, and scalable.
bool saveIcons(const QDir& dir)
{
    const QString name = u"net.wscliente.WsCliente"_s;
    bool ok = true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = u"%1x%1"_s.arg(size);
        // Succeeds as well when the folder already exists. If it cannot be made, the save below
        // fails and reports it.
        dir.mkpath(folder);
        const QDir sized(dir.filePath(folder));
        // save() stands before ok, so the remaining sizes are still written after one has failed.
        ok = save(programIcon(size), sized, name + u".png"_s, "PNG", -1) && ok;
    }
    dir.mkpath(u"scalable"_s);
    QFile svg(dir.filePath(u"scalable/"_s + name + u".svg"_s));
    // The size sets the grid on which the shapes are rounded and the nominal width and height; a
    // viewer can scale the result freely.
    if (!svg.open(QIODevice::WriteOnly) || svg.write(programIconSvg(256)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return false;
    }
    std::printf("%s\n", qPrintable(svg.fileName()));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before any text is drawn, because Qt's fonts depend on it. It also removes Qt's
    // own options from argc and argv, so the count below sees only this program's arguments.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: draw_pictures PICTURES-FOLDER [ICONS-FOLDER]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    const QStringList header = requestHeader();
    const QStringList whole = header + QStringList{QString()} + requestBody();
    // The header's 5 lines have indexes 0 to 4, so SOAPAction is 4. In whole, index 5 is the blank
    // line that ends an HTTP header, and the body runs from 6 to 14.
    const int soapActionLine = int(header.size()) - 1;
    const int bodyStart = int(header.size()) + 1;

    bool ok = true;
    // As in saveIcons(), ok comes last so that one failure does not skip the other pictures; it
    // only turns the exit code into 1.
    ok = save(questionMark({37, 35}), dir, u"question_mark.png"_s, "PNG") && ok;
    ok = save(questionMark({231, 219}), dir, u"question_mark_large.png"_s, "PNG") && ok;
    ok = save(addressBar(), dir, u"help_url.jpg"_s, "JPG") && ok;
    ok = save(soapSection({732, 142}, header, soapActionLine, soapActionLine), dir,
              u"help_soap_action.jpg"_s, "JPG") &&
         ok;
    ok = save(soapSection({739, 306}, whole, bodyStart, int(whole.size()) - 1), dir,
              u"help_xml_request.jpg"_s, "JPG") &&
         ok;
    if (argc == 3) {
        ok = saveIcons(QDir(QString::fromLocal8Bit(argv[2]))) && ok;
    }
    return ok ? 0 : 1;
}

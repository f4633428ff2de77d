#include <textview/fast_text_view.h>
#include <textview/xml_palette.h>

#include <QApplication>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

class XmlPaletteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colours_standOutFromTheBase_data();
    void colours_standOutFromTheBase();
    void view_drawsTheColoursOnceScanned();
    void view_coloursAShortTextBeforeItsFirstPaint();
    void view_scansASetTextOnAfterItsPaint_data();
    void view_scansASetTextOnAfterItsPaint();
};

void XmlPaletteTest::colours_standOutFromTheBase_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<double>("wanted");
    QTest::newRow("light") << QColor(255, 255, 255) << QColor(0, 0, 0) << 4.5;
    QTest::newRow("light, tinted base")
        << QColor(0xf5, 0xf0, 0xe1) << QColor(0x20, 0x20, 0x20) << 4.5;
    QTest::newRow("dark") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xe0, 0xe0, 0xe0) << 4.5;
    QTest::newRow("dark blue base") << QColor(0x10, 0x18, 0x30) << QColor(0xff, 0xff, 0xff) << 4.5;
    // High contrast: as far from the base as the palette's own text, up to 7 : 1.
    QTest::newRow("high contrast, white on black")
        << QColor(0, 0, 0) << QColor(255, 255, 255) << 7.0;
    QTest::newRow("high contrast, black on white")
        << QColor(255, 255, 255) << QColor(0, 0, 0) << 4.5;
}

void XmlPaletteTest::colours_standOutFromTheBase()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(double, wanted);
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    const XmlPalette::Colours colours = XmlPalette::colours(palette);
    std::set<QRgb> distinct;
    for (const QColor& colour : colours) {
        QVERIFY2(XmlPalette::contrast(colour, base) >= wanted, qPrintable(colour.name()));
        distinct.insert(colour.rgb());
    }
    // Each style its own colour, comments and text included.
    QCOMPARE(distinct.size(), colours.size());
}

namespace {

// Pixels of the box's picture near the colour (each channel within 60).
int pixelsNear(FastTextView& view, const QColor& colour)
{
    const QImage image = view.viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) < 60 &&
                             std::abs(pixel.green() - colour.green()) < 60 &&
                             std::abs(pixel.blue() - colour.blue()) < 60
                         ? 1
                         : 0;
        }
    }
    return count;
}

} // namespace

// The view draws element names in their colour once the scan has reached them, and the
// highlighted matches on their background; the text it holds stays as set.
void XmlPaletteTest::view_drawsTheColoursOnceScanned()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    FastTextView view;
    view.setPalette(palette);
    view.resize(400, 100);
    const QString text = u"<Envelope><Envelope><Envelope>"_s;
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QColor element = XmlPalette::colours(palette)[size_t(XmlLexer::Style::ElementName)];
    QCOMPARE(pixelsNear(view, element), 0);
    view.setXmlColouring(true);
    QTRY_VERIFY(view.colouring().isComplete());
    QVERIFY(pixelsNear(view, element) > 20);
    QCOMPARE(view.text(), text);
    view.setHighlightedMatches(TextSearch(u"envelope", Qt::CaseInsensitive));
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor background = QColor::fromRgbF(0.65f + 0.35f * float(highlight.redF()),
                                               0.65f + 0.35f * float(highlight.greenF()),
                                               0.65f + 0.35f * float(highlight.blueF()));
    QVERIFY(pixelsNear(view, background) > 100);
}

void XmlPaletteTest::view_coloursAShortTextBeforeItsFirstPaint()
{
    // Drawn plain and coloured a moment later, a short answer would cost its press two paints.
    FastTextView view;
    view.setXmlColouring(true);
    view.setText(u"<a x=\"1\">text &amp; more</a>"_s.repeated(100));
    QVERIFY(view.colouring().isComplete());
    // A long text is still scanned in idle slices after its start.
    view.setText(u"<a>"_s.repeated(1 << 20));
    QVERIFY(!view.colouring().isComplete());
    QVERIFY(view.colouring().scanned() > 0);
}

void XmlPaletteTest::view_scansASetTextOnAfterItsPaint_data()
{
    QTest::addColumn<bool>("pausedMeanwhile");
    QTest::addColumn<bool>("editedMeanwhile");
    QTest::newRow("left alone") << false << false;
    QTest::newRow("paused and resumed during the wait") << true << false;
    QTest::newRow("edited during the wait") << false << true;
}

void XmlPaletteTest::view_scansASetTextOnAfterItsPaint()
{
    // The paint that shows a long text set by the program, and whatever the event loop has
    // waiting then, come before the scan of the rest of it; the scan still runs to its end.
    QFETCH(bool, pausedMeanwhile);
    QFETCH(bool, editedMeanwhile);
    FastTextView view;
    view.setXmlColouring(true);
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(u"<a>"_s.repeated(1 << 20));
    const qsizetype atOnce = view.colouring().scanned();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(view.colouring().scanned(), atOnce);
    if (pausedMeanwhile) {
        view.pauseColouring(true);
        view.pauseColouring(false);
        QCoreApplication::processEvents();
        QCOMPARE(view.colouring().scanned(), atOnce); // still its moment's wait
    }
    if (editedMeanwhile) {
        // What the user types is coloured on from at once, as before any set text.
        view.setSelection(10, 10);
        QTest::keyClick(&view, Qt::Key_Less);
        QCoreApplication::processEvents();
        QVERIFY(view.colouring().scanned() > atOnce);
    }
    QTRY_VERIFY(view.colouring().isComplete());
}

QTEST_MAIN(XmlPaletteTest)
#include "test_xml_palette.moc"

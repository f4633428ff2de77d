#include <textview/xml_palette.h>

#include <QGuiApplication>
#include <QTest>

#include <set>

class XmlPaletteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colours_standOutFromTheBase_data();
    void colours_standOutFromTheBase();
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

QTEST_MAIN(XmlPaletteTest)
#include "test_xml_palette.moc"

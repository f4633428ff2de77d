// The question-mark sign on screens with more device pixels per point. The suite runs once at
// the screen's own scale and again at QT_SCALE_FACTOR 1.5 and 2 (tests/CMakeLists.txt).

#include <main_window/frm_main.h>
#include <resources/pictures.h>
#include <windowing/picture_button.h>
#include <windowing/sharp_picture.h>

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// The first test gives sharpPicture() made-up pictures and ratios, so its rows don't depend on the
// screen. The second looks at the real help buttons, and what it checks follows from the scale the
// suite runs at.
class HighDpiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sharpPicture_choosesItsSource_data();
    void sharpPicture_choosesItsSource();
    void helpButtons_atTheScreensScale_showTheSignSharpAtItsSize_data();
    void helpButtons_atTheScreensScale_showTheSignSharpAtItsSize();
};

void HighDpiTest::sharpPicture_choosesItsSource_data()
{
    QTest::addColumn<QSize>("largerSize");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("fromLarger");
    QTest::addColumn<QSize>("pixels");

    QTest::newRow("one pixel per point: the picture itself")
        << QSize(231, 219) << 1.0 << false << QSize(37, 35);
    // 37 * 1.5 = 55.5 and 35 * 1.5 = 52.5 round up to 56 by 53 device pixels.
    QTest::newRow("1.5: drawn down from the larger")
        << QSize(231, 219) << 1.5 << true << QSize(56, 53);
    QTest::newRow("2: drawn down from the larger")
        << QSize(231, 219) << 2.0 << true << QSize(74, 70);
    QTest::newRow("no larger rendering: the picture, blown up by the painter")
        << QSize() << 2.0 << false << QSize(37, 35);
    // Ratio 2 needs 74 by 70 pixels, so 60 by 60 would itself have to be blown up.
    QTest::newRow("larger one too small for the screen: the picture")
        << QSize(60, 60) << 2.0 << false << QSize(37, 35);
}

void HighDpiTest::sharpPicture_choosesItsSource()
{
    QFETCH(QSize, largerSize);
    QFETCH(qreal, ratio);
    QFETCH(bool, fromLarger);
    QFETCH(QSize, pixels);

    // The two sources differ in colour, so the middle pixel of the result tells which one was
    // used.
    QPixmap picture(37, 35);
    picture.fill(Qt::blue);
    QPixmap larger;
    if (largerSize.isValid()) {
        larger = QPixmap(largerSize);
        larger.fill(Qt::red);
    }

    const QPixmap shown = sharpPicture(picture, larger, ratio);
    QCOMPARE(shown.size(), pixels);
    // The fallback keeps ratio 1.0 even on a denser screen; with the screen's ratio its 37 pixels
    // would shrink to 18.5 points at 2.
    QCOMPARE(shown.devicePixelRatio(), fromLarger ? ratio : 1.0);
    QCOMPARE(shown.toImage().pixelColor(pixels.width() / 2, pixels.height() / 2),
             QColor(fromLarger ? Qt::red : Qt::blue));
    // The same size in points, whatever the screen.
    QVERIFY(qAbs(shown.deviceIndependentSize().width() - 37) < 0.5);
    // Rounding to whole device pixels shifts the size slightly: 56 / 1.5 is 37.33 and 53 / 1.5 is
    // 35.33, hence the tolerance of half a point.
    QVERIFY(qAbs(shown.deviceIndependentSize().height() - 35) < 0.5);
}

void HighDpiTest::helpButtons_atTheScreensScale_showTheSignSharpAtItsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("btnUrl") << u"btnUrl"_s;
    QTest::newRow("btnSoap") << u"btnSoap"_s;
    QTest::newRow("btnXml") << u"btnXml"_s;
}

void HighDpiTest::helpButtons_atTheScreensScale_showTheSignSharpAtItsSize()
{
    QFETCH(QString, name);

    frmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* button = window.findChild<PictureButton*>(name);
    QVERIFY(button != nullptr);
    const qreal ratio = button->devicePixelRatioF();
    // The application reports the highest ratio among its screens, so with mixed screens this
    // holds only if the window opens on the densest one.
    QCOMPARE(ratio, qGuiApp->devicePixelRatio());

    const QPixmap shown = button->currentPicture();
    QCOMPARE(shown.devicePixelRatio(), ratio);
    if (ratio == 1.0) {
        // The sign exactly as drawn at its own size.
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(Pictures::questionMark).convertToFormat(QImage::Format_ARGB32));
    } else {
        QCOMPARE(shown.size(), QSize(qRound(37 * ratio), qRound(35 * ratio)));
    }

    // Drawn pixel for pixel where the button shows it: not blown up from the small sign. The
    // check needs whole device pixels at the picture's corner.
    const QSize points = shown.deviceIndependentSize().toSize();
    // Repeats the button's centring in whole points to learn where the picture's corner lies.
    QRect target(QPoint(0, 0), points);
    target.moveCenter(button->rect().center());
    const QPointF corner = QPointF(target.topLeft()) * ratio;
    // In a 41 by 41 button the corner is at (2, 3) points. At ratio 2 that is pixel (4, 6) and the
    // comparison runs; at 1.5 it is (3, 4.5), so the test ends here.
    if (corner != corner.toPoint()) {
        return;
    }
    const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage sign = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < sign.height(); ++y) {
        for (int x = 0; x < sign.width(); ++x) {
            if (qAlpha(sign.pixel(x, y)) != 255) {
                continue; // the button's face shows through
            }
            QCOMPARE(drawn.pixel(corner.toPoint() + QPoint(x, y)), sign.pixel(x, y));
            ++compared;
        }
    }
    // Guards against a sign so transparent that the loop compared next to nothing.
    QVERIFY(compared > sign.width() * sign.height() / 2);
}

QTEST_MAIN(HighDpiTest)
#include "test_high_dpi.moc"

#include "caption_size.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// Captions stay readable: a place too small even for this size cuts its caption instead.
constexpr qreal smallestPointSize = 7.0;
// The size is searched to an eighth of a point, finer than one pixel of the glyphs; each step
// loads the font at another size, which costs the window's start.
constexpr qreal precision = 1.0 / 8;

qreal pointSizeOf(const QWidget* widget)
{
    const QFont font = widget->font();
    if (font.pointSizeF() > 0) {
        return font.pointSizeF();
    }
    return font.pixelSize() * 72.0 / widget->logicalDpiY();
}

QString captionOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// Whether the caption of widget, drawn at pointSize, fits the widget's place.
bool fits(const QWidget* widget, qreal pointSize)
{
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    const QFontMetricsF metrics(font, widget);
    const QString caption = captionOf(widget);
    const QSizeF place = widget->size();

    if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
        // The indicator, the spacing and the caption on one line, as the box measures itself.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = caption;
        option.fontMetrics = QFontMetrics(font, widget);
        const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, caption);
        const QSize needed =
            box->style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, box);
        return needed.width() <= place.width() && metrics.height() <= place.height();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // Inside the button's face, where the style draws the caption.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = caption;
        const QRectF face =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSizeF text = metrics.size(Qt::TextShowMnemonic, caption);
        return text.width() <= face.width() && text.height() <= face.height();
    }
    // A label wraps at blanks; a word wider than the place does not fit.
    const QRectF needed =
        metrics.boundingRect(QRectF(QPointF(0, 0), QSizeF(place.width(), 1 << 20)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
    return needed.width() <= place.width() && needed.height() <= place.height();
}

bool allFit(const QList<QWidget*>& captions, qreal pointSize)
{
    return std::all_of(captions.begin(), captions.end(),
                       [pointSize](const QWidget* widget) { return fits(widget, pointSize); });
}

} // namespace

qreal shareCaptionSize(const QList<QWidget*>& captions)
{
    if (captions.isEmpty()) {
        return 0;
    }
    qreal largest = pointSizeOf(captions.first());
    for (const QWidget* widget : captions) {
        largest = std::min(largest, pointSizeOf(widget));
    }

    qreal size = largest;
    if (!allFit(captions, largest)) {
        // Halving the range between a size that fits and one that does not.
        qreal fitting = std::min(smallestPointSize, largest);
        qreal tooLarge = largest;
        while (tooLarge - fitting > precision) {
            const qreal middle = (fitting + tooLarge) / 2;
            (allFit(captions, middle) ? fitting : tooLarge) = middle;
        }
        size = fitting;
    }

    for (QWidget* widget : captions) {
        QFont font = widget->font();
        font.setPointSizeF(size);
        widget->setFont(font);
    }
    return size;
}

/*
 * Paints a push button in layers: the style draws the bevel without text or icon, then the picture
 * for the present state goes on top, and last the focus frame. The normal picture comes from
 * sharpPicture and is kept until the device pixel ratio changes or a new larger rendering is set.
 */
#include "picture_button.h"

#include "sharp_picture.h"

#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(QPixmap picture, QPixmap pressedPicture, QPixmap disabledPicture,
                             QWidget* parent)
    : QPushButton(parent), m_picture(std::move(picture)),
      m_pressedPicture(std::move(pressedPicture)), m_disabledPicture(std::move(disabledPicture))
{
}

void PictureButton::setLargerPicture(QPixmap larger)
{
    m_largerPicture = std::move(larger);
    // No screen has the ratio 0, so the next request for the normal picture draws it afresh.
    m_sharpRatio = 0;
    update();
}

QPixmap PictureButton::currentPicture() const
{
    // A state without a picture of its own falls through to the normal one.
    if (!isEnabled() && !m_disabledPicture.isNull()) {
        return m_disabledPicture;
    }
    if (isDown() && !m_pressedPicture.isNull()) {
        return m_pressedPicture;
    }
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_sharpRatio) {
        m_sharpPicture = sharpPicture(m_picture, m_largerPicture, ratio);
        m_sharpRatio = ratio;
    }
    return m_sharpPicture;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QPixmap picture = currentPicture();
    // Inside the button's border; the style's contents rectangle would cut the picture.
    const QRect inside = rect().adjusted(2, 2, -2, -2);
    const QSize size = picture.deviceIndependentSize().toSize();
    QRect target(QPoint(0, 0), size);
    // A picture wider than the button starts left of it: 40 in a button of 30 starts at -5, and
    // the clip leaves its middle.
    target.moveCenter(rect().center());
    if (isDown()) {
        // Pressed buttons show their content shifted, as the style does for captions.
        target.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.setClipRect(inside);
    painter.drawPixmap(target.topLeft(), picture);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inside.adjusted(1, 1, -1, -1);
        painter.setClipping(false);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

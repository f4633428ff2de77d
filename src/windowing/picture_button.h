#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button that shows a picture in place of a caption, unscaled and centred; a picture
// larger than the button shows its middle. Optional pictures stand in while the button is
// held down and while it is disabled, and a larger rendering of the picture keeps it sharp on
// screens with more than one device pixel per point.
class PictureButton : public QPushButton {
    Q_OBJECT

public:
    PictureButton(QPixmap picture, QPixmap pressedPicture, QPixmap disabledPicture,
                  QWidget* parent = nullptr);

    // The larger rendering from which the picture is drawn on denser screens.
    void setLargerPicture(QPixmap larger);

    // The picture shown in the button's present state, at the button's device pixel ratio.
    QPixmap currentPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QPixmap m_pressedPicture;
    QPixmap m_disabledPicture;
    QPixmap m_largerPicture;
    // The picture drawn for the ratio of the screen last painted on.
    mutable QPixmap m_sharpPicture;
    mutable qreal m_sharpRatio = 0;
};

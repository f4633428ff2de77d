#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button that shows a picture in place of a caption, unscaled and centred; a picture
// larger than the button shows its middle. Optional pictures stand in while the button is
// held down and while it is disabled.
class PictureButton : public QPushButton {
    Q_OBJECT

public:
    PictureButton(QPixmap picture, QPixmap pressedPicture, QPixmap disabledPicture,
                  QWidget* parent = nullptr);

    // The picture shown in the button's present state.
    const QPixmap& currentPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QPixmap m_pressedPicture;
    QPixmap m_disabledPicture;
};

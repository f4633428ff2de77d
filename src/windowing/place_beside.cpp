#include "place_beside.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint placeBeside(const QRect& opener, const QSize& frameSize, const QRect& screen)
{
    const int right = opener.right() + 1;
    const int left = opener.left() - frameSize.width();
    const int roomRight = screen.right() + 1 - right;
    const int roomLeft = opener.left() - screen.left();
    int x = 0;
    if (roomRight >= frameSize.width()) {
        x = right;
    } else if (roomLeft >= frameSize.width()) {
        x = left;
    } else {
        x = roomRight >= roomLeft ? screen.right() + 1 - frameSize.width() : screen.left();
    }
    // A window wider or taller than the screen keeps its top left corner on it.
    x = std::max(std::min(x, screen.right() + 1 - frameSize.width()), screen.left());
    const int y =
        std::max(std::min(opener.top(), screen.bottom() + 1 - frameSize.height()), screen.top());
    return {x, y};
}

void moveBeside(QWidget& window, const QWidget& opener)
{
    const QScreen* screen = opener.screen();
    if (screen == nullptr) {
        return;
    }
    // Before it is shown a window has no frame yet: the opener's stands in for it.
    const QRect frame = opener.frameGeometry();
    const QSize margins = frame.size() - opener.geometry().size();
    window.move(placeBeside(frame, window.size() + margins, screen->availableGeometry()));
}

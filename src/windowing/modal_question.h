#pragma once

#include "wait_cursor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

// Watches, while it lives, for the window system's requests to close a window, which Qt drops
// while a modal window blocks it. One that comes closes the modal window on top, as its Cancel
// would, and is remembered.
class BlockedCloseWatch {
public:
    BlockedCloseWatch();
    ~BlockedCloseWatch();
    BlockedCloseWatch(const BlockedCloseWatch&) = delete;
    BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

    // The windows asked to close meanwhile, those still there.
    QList<QWidget*> closeAsked() const;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};

// Runs ask(), which opens a modal window over window and waits for its answer, with a normal
// cursor meanwhile (the work that waits keeps its own wait cursor and hold for after); window is
// active again after, so that its keys (Escape) act on the work that goes on. A close request
// to a window that the modal one blocks (the main window, "Read WSDL") ends the question with no
// answer, and that window is closed then, which ends its work as any close does.
template <typename Ask> auto askQuestion(QWidget& window, Ask ask)
{
    const QPointer<QWidget> over(&window);
    const BlockedCloseWatch watch;
    auto answer = [&] {
        const NormalCursor normal;
        return ask();
    }();
    const QList<QWidget*> closing = watch.closeAsked();
    if (!closing.isEmpty()) {
        answer = {};
    }
    for (QWidget* closed : closing) {
        closed->close();
    }
    if (!over.isNull() && over->isVisible()) {
        over->activateWindow();
    }
    return answer;
}

#pragma once

#include "wait_cursor.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// Watches, while it lives, for the window system's request to close window, which Qt drops
// while a modal window blocks it. One that comes closes the modal window on top, as its Cancel
// would, and is remembered.
class BlockedCloseWatch {
public:
    explicit BlockedCloseWatch(QWidget& window);
    ~BlockedCloseWatch();
    BlockedCloseWatch(const BlockedCloseWatch&) = delete;
    BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

    bool closeAsked() const;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};

// Runs ask(), which opens a modal window over window and waits for its answer, with a normal
// cursor meanwhile (the work that waits keeps its own wait cursor and hold for after). A close
// request to window meanwhile ends the question with no answer and then closes window, which
// ends its work as any close does.
template <typename Ask> auto askQuestion(QWidget& window, Ask ask)
{
    const QPointer<QWidget> asking(&window);
    const BlockedCloseWatch watch(window);
    auto answer = [&] {
        const NormalCursor normal;
        return ask();
    }();
    if (watch.closeAsked()) {
        answer = {};
        if (!asking.isNull()) {
            asking->close();
        }
    }
    return answer;
}

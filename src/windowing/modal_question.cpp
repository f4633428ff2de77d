/*
 * Catches X11 close requests that arrive for a window blocked by a modal one. The filter sees
 * native events before Qt does, matches the request to a top-level window, records that window and
 * closes the active modal one. The record outlives the modal window's event loop, so closeAsked()
 * can be read once the question has returned. The application object must exist before a watch is
 * made.
 */
#include "modal_question.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    // The 1 means only if it exists: a name the server doesn't know yet gives XCB_ATOM_NONE, not a
    // new atom.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply); // NOLINT(cppcoreguidelines-no-malloc): xcb's reply is malloc'd
    return atom;
}

} // namespace

// On X11 the request is a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind; other window
// systems send none that can be taken before Qt drops it.
class BlockedCloseWatch::Filter : public QAbstractNativeEventFilter {
public:
    Filter()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        // Without an X11 connection no filter is installed, so asked stays empty and closeAsked()
        // returns an empty list.
        if (connection == nullptr) {
            return;
        }
        m_protocols = atomNamed(connection, "WM_PROTOCOLS");
        m_delete = atomNamed(connection, "WM_DELETE_WINDOW");
        qApp->installNativeEventFilter(this);
    }
    ~Filter() override
    {
        if (m_delete != XCB_ATOM_NONE) {
            qApp->removeNativeEventFilter(this);
        }
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, as a window manager's are; masking it
        // off makes 0xA1 compare as 0x21.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_protocols || client->data.data32[0] != m_delete) {
            return false;
        }
        QWidget* window = nullptr;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* candidate : windows) {
            // internalWinId() is 0 for a widget without a native window, where winId() would
            // create one.
            if (candidate->internalWinId() == WId(client->window)) {
                window = candidate;
            }
        }
        if (window == nullptr || !QApplication::activeModalWidget() ||
            window == QApplication::activeModalWidget()) {
            return false; // not blocked: Qt delivers it
        }
        asked.append(window);
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
            modal->close();
        }
        // True ends the event's handling here, so Qt doesn't process it as well.
        return true;
    }

    QList<QPointer<QWidget>> asked;

private:
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
};

BlockedCloseWatch::BlockedCloseWatch() : m_filter(std::make_unique<Filter>()) {}

BlockedCloseWatch::~BlockedCloseWatch() = default;

QList<QWidget*> BlockedCloseWatch::closeAsked() const
{
    QList<QWidget*> windows;
    // Repeated requests append the same window again; it is listed once, at its first request, and
    // a deleted one is skipped.
    for (const QPointer<QWidget>& window : std::as_const(m_filter->asked)) {
        if (!window.isNull() && !windows.contains(window.data())) {
            windows.append(window.data());
        }
    }
    return windows;
}

/*
 * Counts a window's paints from the server's own damage events: the constructor sets up the
 * reporting, and each later count first waits for the painting connection, then drains the events
 * queued on this one.
 */
#include "x_damage.h"

#include <cstdlib>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

// A request with a reply: once it comes, the server has carried out all sent before it.
void roundTrip(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

DamageWatch::DamageWatch(quint32 window) : m_connection(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_connection) != 0) {
        return;
    }
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (extension == nullptr || extension->present == 0) {
        return;
    }
    // The extension requires a client to negotiate the version before its other requests.
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr);
    if (version == nullptr) {
        return;
    }
    std::free(version);
    m_notifyEvent = quint8(extension->first_event + XCB_DAMAGE_NOTIFY);
    m_damage = xcb_generate_id(m_connection);
    // Raw rectangles give an event for each damaged area without the damage having to be
    // subtracted in between.
    xcb_damage_create(m_connection, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Paints sent over another connection from here on find the damage object in place.
    roundTrip(m_connection);
}

DamageWatch::~DamageWatch()
{
    if (m_damage != 0) {
        xcb_damage_destroy(m_connection, m_damage);
        xcb_flush(m_connection);
    }
    xcb_disconnect(m_connection);
}

int DamageWatch::paintedSince(xcb_connection_t* program)
{
    roundTrip(program);
    // The reports of those paints were sent before the answer to this.
    roundTrip(m_connection);
    int painted = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by a client's SendEvent, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) == m_notifyEvent) {
            ++painted;
        }
        std::free(event);
    }
    return painted;
}

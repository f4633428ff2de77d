#pragma once

#include <QtGlobal>

struct xcb_connection_t;

// The X server's damage reports of one window, over a connection of its own: what the server
// has painted there, not what the program has asked it to paint.
class DamageWatch {
public:
    explicit DamageWatch(quint32 window);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // Whether the server reports damage (the DAMAGE extension is there).
    bool watching() const { return m_damage != 0; }
    // Waits until the server has carried out everything program has sent it so far, paints
    // included, then takes the reports that came: the number of areas painted since last time.
    int paintedSince(xcb_connection_t* program);

private:
    xcb_connection_t* m_connection = nullptr;
    quint32 m_damage = 0;
    quint8 m_notifyEvent = 0;
};

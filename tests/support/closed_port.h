#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port that refuses connections for as long as this object lives: the socket is bound
// but never listens, so no other test can take the port in the meantime (a port closed after a
// probe's listen can be handed out again at once).
class ClosedPort {
public:
    ClosedPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (m_socket >= 0 && ::bind(m_socket, generic, size) == 0 &&
            ::getsockname(m_socket, generic, &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~ClosedPort()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // 0 when no port could be bound.
    quint16 port() const { return m_port; }

private:
    int m_socket;
    quint16 m_port = 0;
};

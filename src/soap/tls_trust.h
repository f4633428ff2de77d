#pragma once

#include "client_certificate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>

// A place TLS connections go to, "host:port", the port filled in from the scheme; empty for a
// URL that names no host.
QString tlsPlace(const QString& url);

// What the user chose to trust and to show for this run, held in memory only: public keys
// pinned per place, authorities beside the system's for every place, and client certificates
// per place. Its owner hands it to each exchange's bounds.
class TlsTrust {
public:
    // From then on that place is accepted with exactly this key ("sha256//..."), the chain not
    // checked.
    void trustKey(const QString& place, const QByteArray& pin) { m_pins.insert(place, pin); }
    QByteArray trustedKey(const QString& place) const { return m_pins.value(place); }

    // The authorities of a PEM (one or several) or DER file; how many it held, 0 when none
    // (and nothing changes).
    qsizetype addAuthorities(QByteArrayView file);
    // The user's authorities as PEM, empty when none.
    const QByteArray& authorities() const { return m_authorities; }

    void useClientCertificate(const QString& place,
                              const std::shared_ptr<const ClientCertificate>& certificate)
    {
        m_clientCertificates.insert(place, certificate);
    }
    std::shared_ptr<const ClientCertificate> clientCertificate(const QString& place) const
    {
        return m_clientCertificates.value(place);
    }

    // Whether anything was chosen for one place only (a key, a client certificate): then a
    // redirect to another place needs its own handshake.
    bool holdsPlaces() const { return !m_pins.isEmpty() || !m_clientCertificates.isEmpty(); }

private:
    QHash<QString, QByteArray> m_pins;
    QByteArray m_authorities;
    QHash<QString, std::shared_ptr<const ClientCertificate>> m_clientCertificates;
};

#pragma once

#include "certificate_description.h"

#include <QByteArray>
#include <QString>

// What an exchange asks when a TLS handshake is refused in a way the user may mend; the window
// that made the request answers, and the exchange tries again or ends as it would have.

// The server's certificate failed verification, or showed another key than the one trusted.
struct CertificateQuestion {
    QString place; // "host:port"
    CertificateDescription description;
    QByteArray publicKeyPin; // of the server's certificate, "sha256//..."
};

// The server asked for a client certificate and none was given for its place.
struct ClientCertificateQuestion {
    QString place;
};

enum class TrustAnswer {
    Cancel,   // the exchange ends with the handshake's failure
    TryAgain, // the user's choices for the run changed: the request is made again
};

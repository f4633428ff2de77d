#pragma once

#include "secret_bytes.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <variant>

// A client certificate ready for the handshake: its chain and its key, both as PEM, the key
// without a passphrase. Held for the run only; the key's memory is cleared when it is dropped.
struct ClientCertificate {
    SecretBytes certificatePem;
    SecretBytes keyPem;
    QString subject;
};

enum class ClientCertificateError {
    WrongPassphrase, // the file is a key or PKCS#12 file that the passphrase does not open
    NotCertificate,  // the files hold no certificate and key that belong together
};

// The window's text for that error.
QString clientCertificateErrorText(ClientCertificateError error);

// From a PEM file holding the certificate (and maybe its key) and a PEM key file (empty when
// the key is in the first), or from a PKCS#12 file (keyFile empty).
std::variant<std::shared_ptr<const ClientCertificate>, ClientCertificateError>
loadClientCertificate(QByteArrayView certificateFile, QByteArrayView keyFile,
                      QByteArrayView passphrase);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a server's certificate says about itself, read with OpenSSL's libcrypto.
struct CertificateDetails {
    QString subject; // one line, "CN=..., O=..."
    QString issuer;
    QDate notBefore; // UTC
    QDate notAfter;
    QString sha256Fingerprint; // of the DER, upper-case hex pairs joined by colons
    QByteArray publicKeyPin;   // "sha256//" and the base64 of the public key's SHA-256
    QStringList names;         // the subject's alternative names (DNS and IP), or its CN
    bool selfIssued = false;   // issuer and subject are one name
    QByteArray der;
};

// The certificate in PEM or DER form; nothing when it is neither.
std::optional<CertificateDetails> readCertificate(QByteArrayView data);

// Every certificate in a file of one or several PEM certificates, or of one DER certificate,
// each as PEM text. Empty when it holds none.
QList<QByteArray> certificatesInFile(QByteArrayView data);

// Whether the certificate is made for host (a DNS name or an IP address), as a verified
// handshake checks it.
bool certificateNamesHost(const CertificateDetails& certificate, const QString& host);

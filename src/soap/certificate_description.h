#pragma once

#include "tls_certificate.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Why a verified handshake refused a server's chain, as OpenSSL's verification result tells it.
enum class ChainProblem {
    None,          // the chain is trusted (dates and names may still fail)
    SelfSigned,    // the server's certificate, or one of its chain, signs itself
    UnknownIssuer, // no authority that is trusted issued it
    Other,         // another verification error: the chain is not described further
};

ChainProblem chainProblem(long verifyResult);

// What the "Untrusted certificate" window shows of the server's certificate.
struct CertificateDescription {
    QStringList problems; // one reason a line: the chain's, then the dates', then the names'
    QString subject;
    QString issuer;
    QString valid; // "from DATE to DATE"
    QString sha256Fingerprint;
};

struct CertificateFindings {
    ChainProblem chain = ChainProblem::None;
    bool keyChanged = false; // another key than the one trusted for this place
    QString host;            // as the request's URL names it
    QDate today;             // UTC
};

CertificateDescription describeCertificate(const CertificateDetails& certificate,
                                           const CertificateFindings& findings);

// A date as the windows show it: YYYY-MM-DD.
QString certificateDate(QDate date);

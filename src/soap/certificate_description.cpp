/*
 * Turns OpenSSL's verification result and a certificate's details into the text that tells a user
 * why the certificate was refused. chainProblem() sorts the result code; describeCertificate()
 * takes that outcome among its findings and checks dates and names itself, so several reasons can
 * be listed together.
 */
#include "certificate_description.h"

#include <openssl/x509_vfy.h>

using namespace Qt::StringLiterals;

ChainProblem chainProblem(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_OK:
    // The dates and names are found again from the chain the probe reads.
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return ChainProblem::None;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return ChainProblem::SelfSigned;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return ChainProblem::UnknownIssuer;
    default:
        return ChainProblem::Other;
    }
}

QString certificateDate(QDate date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

CertificateDescription describeCertificate(const CertificateDetails& certificate,
                                           const CertificateFindings& findings)
{
    CertificateDescription description;
    QStringList& problems = description.problems;
    if (findings.keyChanged) {
        problems << u"its key changed since you trusted it"_s;
    }
    // ChainProblem::Other adds no line, so the list can stay empty although the chain was refused.
    if (findings.chain == ChainProblem::SelfSigned) {
        problems << u"self-signed certificate"_s;
    } else if (findings.chain == ChainProblem::UnknownIssuer) {
        problems << u"issued by an authority this system does not know"_s;
    }
    // Both end dates count as valid: with notAfter 2030-05-01 the certificate is expired from
    // 2030-05-02 on.
    if (findings.today > certificate.notAfter) {
        problems << u"expired on %1"_s.arg(certificateDate(certificate.notAfter));
    } else if (findings.today < certificate.notBefore) {
        problems << u"not valid before %1"_s.arg(certificateDate(certificate.notBefore));
    }
    if (!certificateNamesHost(certificate, findings.host)) {
        // Both texts go into one arg() call, so a "%2" within a certificate's name is not replaced
        // in its turn.
        problems << u"made for %1, not %2"_s.arg(certificate.names.join(u", "_s), findings.host);
    }
    description.subject = certificate.subject;
    description.issuer = certificate.issuer;
    description.valid = u"from %1 to %2"_s.arg(certificateDate(certificate.notBefore),
                                               certificateDate(certificate.notAfter));
    description.sha256Fingerprint = certificate.sha256Fingerprint;
    return description;
}

/*
 * Turns certificate bytes in PEM or DER form into plain Qt values through libcrypto, and checks a
 * parsed certificate against a host name. readCertificate parses once, then lends the raw pointer
 * to small helpers that copy out what they need before the owning handle frees it. The DER it
 * stores comes first, because the fingerprint is hashed over it and certificateNamesHost later
 * parses it again. Nothing is kept between calls.
 */
#include "tls_certificate.h"

#include "openssl_handles.h"

#include <QCryptographicHash>

#include <ctime>
#include <memory>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

using namespace Qt::StringLiterals;

using namespace OpenSsl;

namespace {

QString nameText(const X509_NAME* name)
{
    const Bio out(BIO_new(BIO_s_mem()));
    // XN_FLAG_ONELINE would escape every byte past ASCII; with that flag masked out, the names
    // come out as readable UTF-8.
    if (!out ||
        X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0) {
        return {};
    }
    char* text = nullptr;
    // The BIO keeps ownership of this memory and does not end it with a null, so the text is
    // copied by size while the BIO lives.
    const long size = BIO_get_mem_data(out.get(), &text);
    return QString::fromUtf8(text, qsizetype(size));
}

QDate dateOf(const ASN1_TIME* time)
{
    std::tm parts{};
    // OpenSSL reads a null time as the current time, hence the separate test. A failure gives a
    // null QDate.
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        return {};
    }
    // tm counts years from 1900 and months from 0: March 2025 arrives as 125 and 2.
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

QStringList namesOf(X509* certificate)
{
    QStringList names;
    // Null when the extension is absent; the count is then -1, so the loop is skipped, and freeing
    // null does nothing.
    auto* alternatives = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; i < sk_GENERAL_NAME_num(alternatives); ++i) {
        GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives, i);
        if (name->type == GEN_DNS) {
            const ASN1_IA5STRING* dns = name->d.dNSName;
            names << QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)),
                                         ASN1_STRING_length(dns));
        } else if (name->type == GEN_IPADD) {
            // OpenSSL's own text of the address: "IP Address:127.0.0.1", "IP Address:0:0:...".
            const Bio out(BIO_new(BIO_s_mem()));
            if (out && GENERAL_NAME_print(out.get(), name) == 1) {
                char* text = nullptr;
                const long size = BIO_get_mem_data(out.get(), &text);
                const QString printed = QString::fromLatin1(text, qsizetype(size));
                names << printed.sliced(printed.indexOf(u':') + 1);
            }
        }
    }
    GENERAL_NAMES_free(alternatives);
    // Also reached when the alternatives hold only other kinds, such as e-mail addresses. The
    // first common name is then taken.
    if (names.isEmpty()) {
        const X509_NAME* subject = X509_get_subject_name(certificate);
        const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
        if (at >= 0) {
            const ASN1_STRING* common = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at));
            unsigned char* utf8 = nullptr;
            const int length = ASN1_STRING_to_UTF8(&utf8, common);
            if (length >= 0) {
                names << QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
                OPENSSL_free(utf8);
            }
        }
    }
    return names;
}

Certificate parse(QByteArrayView data)
{
    if (const Bio pem = memoryBio(data)) {
        if (Certificate read{PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)}) {
            return read;
        }
    }
    // d2i_X509 advances the pointer it is given, so it gets a local one.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    return Certificate(d2i_X509(nullptr, &bytes, long(data.size())));
}

QByteArray derOf(X509* certificate)
{
    // The first call only measures; the second writes and moves `out` past the end, while `der`
    // keeps the start.
    const int size = i2d_X509(certificate, nullptr);
    if (size <= 0) {
        return {};
    }
    QByteArray der(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &out);
    return der;
}

QByteArray pemOf(X509* certificate)
{
    const Bio out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_X509(out.get(), certificate) != 1) {
        return {};
    }
    char* text = nullptr;
    const long size = BIO_get_mem_data(out.get(), &text);
    return QByteArray(text, qsizetype(size));
}

} // namespace

std::optional<CertificateDetails> readCertificate(QByteArrayView data)
{
    const Certificate certificate = parse(data);
    if (!certificate) {
        return std::nullopt;
    }
    CertificateDetails details;
    details.der = derOf(certificate.get());
    details.subject = nameText(X509_get_subject_name(certificate.get()));
    details.issuer = nameText(X509_get_issuer_name(certificate.get()));
    details.notBefore = dateOf(X509_get0_notBefore(certificate.get()));
    details.notAfter = dateOf(X509_get0_notAfter(certificate.get()));
    details.sha256Fingerprint = QString::fromLatin1(
        QCryptographicHash::hash(details.der, QCryptographicHash::Sha256).toHex(':').toUpper());
    // Hashes the encoded public key with its algorithm, not the certificate, so a renewal with the
    // same key keeps its pin. Without a readable key the pin stays empty.
    const int keySize = i2d_PUBKEY(X509_get0_pubkey(certificate.get()), nullptr);
    if (keySize > 0) {
        QByteArray key(keySize, Qt::Uninitialized);
        auto* out = reinterpret_cast<unsigned char*>(key.data());
        i2d_PUBKEY(X509_get0_pubkey(certificate.get()), &out);
        details.publicKeyPin =
            "sha256//" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64();
    }
    details.names = namesOf(certificate.get());
    // Compares the names only; no signature is checked.
    details.selfIssued = X509_NAME_cmp(X509_get_subject_name(certificate.get()),
                                       X509_get_issuer_name(certificate.get())) == 0;
    return details;
}

QList<QByteArray> certificatesInFile(QByteArrayView data)
{
    QList<QByteArray> found;
    if (const Bio pem = memoryBio(data)) {
        // Each read goes on where the last one stopped, passing over blocks of other kinds such as
        // private keys; the first that yields nothing ends the loop.
        while (Certificate read{PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)}) {
            found << pemOf(read.get());
        }
    }
    if (found.isEmpty()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        if (const Certificate der{d2i_X509(nullptr, &bytes, long(data.size()))}) {
            found << pemOf(der.get());
        }
    }
    return found;
}

bool certificateNamesHost(const CertificateDetails& certificate, const QString& host)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(certificate.der.constData());
    const Certificate parsed(d2i_X509(nullptr, &bytes, long(certificate.der.size())));
    if (!parsed) {
        return false;
    }
    const QByteArray name = host.toUtf8();
    // X509_check_ip_asc knows an address by its form; a DNS name makes it answer -1.
    if (X509_check_ip_asc(parsed.get(), name.constData(), 0) == 1) {
        return true;
    }
    // Errors are negative, so only 1 counts as a match. OpenSSL also matches wildcards here,
    // "*.example.org" for "a.example.org", which a plain lookup in `names` would miss.
    return X509_check_host(parsed.get(), name.constData(), size_t(name.size()), 0, nullptr) == 1;
}

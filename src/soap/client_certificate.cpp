/*
 * Loads a client certificate and its private key from PKCS#12 or PEM bytes and gives both back as
 * PEM text. Without a separate key file, loadClientCertificate() tries PKCS#12 first and goes on
 * to PEM when the bytes do not parse as such. Both ways end in ready(), which checks that key and
 * certificate belong together and writes them out. The OpenSSL objects stay owned by the callers'
 * handles; ready() borrows them.
 */
#include "client_certificate.h"

#include "openssl_handles.h"

#include <cstring>
#include <openssl/pem.h>

using namespace Qt::StringLiterals;

using namespace OpenSsl;

namespace {

// The BIO's text; a memory BIO clears its buffer when freed.
SecretBytes textOf(BIO* bio)
{
    char* text = nullptr;
    const long size = BIO_get_mem_data(bio, &text);
    return SecretBytes(QByteArrayView(text, qsizetype(size)));
}

// OpenSSL calls this for an encrypted PEM key and goes by the returned length, so no terminator is
// written. A passphrase longer than the buffer gives -1, which fails the reading, rather than
// being cut short.
int givePassphrase(char* buffer, int size, int, void* user)
{
    const auto* passphrase = static_cast<const QByteArrayView*>(user);
    if (passphrase->size() > size) {
        return -1;
    }
    std::memcpy(buffer, passphrase->data(), size_t(passphrase->size()));
    return int(passphrase->size());
}

QString subjectOf(X509* certificate)
{
    char* line = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
    QString subject = QString::fromUtf8(line);
    OPENSSL_free(line);
    return subject;
}

using Loaded = std::variant<std::shared_ptr<const ClientCertificate>, ClientCertificateError>;

Loaded ready(X509* certificate, EVP_PKEY* key, STACK_OF(X509) * chain)
{
    if (certificate == nullptr || key == nullptr || X509_check_private_key(certificate, key) != 1) {
        return ClientCertificateError::NotCertificate;
    }
    const Bio certificates(BIO_new(BIO_s_mem()));
    const Bio keyText(BIO_new(BIO_s_mem()));
    // No cipher is given for the key, so keyPem can be read without the passphrase.
    if (!certificates || !keyText || PEM_write_bio_X509(certificates.get(), certificate) != 1 ||
        PEM_write_bio_PrivateKey(keyText.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return ClientCertificateError::NotCertificate;
    }
    // The chain follows the client's own certificate, which has to come first. A null chain counts
    // as -1 and adds nothing.
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        PEM_write_bio_X509(certificates.get(), sk_X509_value(chain, i));
    }
    auto made = std::make_shared<ClientCertificate>();
    made->certificatePem = textOf(certificates.get());
    made->keyPem = textOf(keyText.get());
    made->subject = subjectOf(certificate);
    return made;
}

// Gives nothing when the bytes are not PKCS#12, so that the caller can try PEM; otherwise the
// certificate or the error.
std::optional<Loaded> fromPkcs12(QByteArrayView file, QByteArrayView passphrase)
{
    const Bio input = memoryBio(file);
    const Pkcs12 pkcs12(d2i_PKCS12_bio(input.get(), nullptr));
    if (!pkcs12) {
        return std::nullopt;
    }
    const SecretBytes terminated = SecretBytes::nulTerminated(passphrase);
    // Checked before parsing, to tell a wrong passphrase from a file without usable contents. The
    // length leaves out the terminator, 6 for "secret", while PKCS12_parse() below needs it to
    // find the end.
    if (PKCS12_verify_mac(pkcs12.get(), terminated.data(), int(passphrase.size())) != 1) {
        return ClientCertificateError::WrongPassphrase;
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    if (PKCS12_parse(pkcs12.get(), terminated.data(), &key, &certificate, &chain) != 1) {
        return ClientCertificateError::NotCertificate;
    }
    const Key ownedKey(key);
    const Certificate ownedCertificate(certificate);
    const Chain ownedChain(chain);
    return ready(certificate, key, chain);
}

bool encrypted(QByteArrayView pem)
{
    // Both encrypted PEM forms hold this word: "BEGIN ENCRYPTED PRIVATE KEY" and the older
    // "Proc-Type: 4,ENCRYPTED" header.
    return pem.contains("ENCRYPTED");
}

} // namespace

QString clientCertificateErrorText(ClientCertificateError error)
{
    switch (error) {
    case ClientCertificateError::WrongPassphrase:
        return u"The passphrase does not open this file."_s;
    case ClientCertificateError::NotCertificate:
        break;
    }
    return u"This file holds no certificate and key."_s;
}

Loaded loadClientCertificate(QByteArrayView certificateFile, QByteArrayView keyFile,
                             QByteArrayView passphrase)
{
    if (keyFile.isEmpty()) {
        if (std::optional<Loaded> pkcs12 = fromPkcs12(certificateFile, passphrase)) {
            return *pkcs12;
        }
    }
    const Bio certificates = memoryBio(certificateFile);
    const Certificate certificate(PEM_read_bio_X509(certificates.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        return ClientCertificateError::NotCertificate;
    }
    const Chain chain(sk_X509_new_null());
    while (X509* more = PEM_read_bio_X509(certificates.get(), nullptr, nullptr, nullptr)) {
        sk_X509_push(chain.get(), more);
    }
    const QByteArrayView keyText = keyFile.isEmpty() ? certificateFile : keyFile;
    // A reader of its own starts at the beginning again, so in a combined file the key is found
    // before or after the certificates; PEM blocks of other kinds are passed over.
    const Bio keys = memoryBio(keyText);
    QByteArrayView given = passphrase;
    const Key key(PEM_read_bio_PrivateKey(keys.get(), nullptr, givePassphrase, &given));
    if (!key) {
        return encrypted(keyText) ? ClientCertificateError::WrongPassphrase
                                  : ClientCertificateError::NotCertificate;
    }
    return ready(certificate.get(), key.get(), chain.get());
}

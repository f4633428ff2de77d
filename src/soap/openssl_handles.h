#pragma once

// OpenSSL's objects held by unique_ptr, freed by OpenSSL's own functions. Private to soap/.

#include <QByteArrayView>

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace OpenSsl {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct Pkcs12Deleter {
    void operator()(PKCS12* file) const { PKCS12_free(file); }
};
struct ChainDeleter {
    void operator()(STACK_OF(X509) * chain) const { sk_X509_pop_free(chain, X509_free); }
};

using Bio = std::unique_ptr<BIO, BioDeleter>;
using Certificate = std::unique_ptr<X509, X509Deleter>;
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Pkcs12 = std::unique_ptr<PKCS12, Pkcs12Deleter>;
using Chain = std::unique_ptr<STACK_OF(X509), ChainDeleter>;

// A read-only BIO over data, which must outlive it.
inline Bio memoryBio(QByteArrayView data)
{
    return Bio(BIO_new_mem_buf(data.data(), int(data.size())));
}

} // namespace OpenSsl

#pragma once

struct ossl_provider_st;

// OpenSSL's legacy provider loaded beside the default one, so that older PKCS#12 files (RC2 or
// 3DES) open. Process policy: the program's entry point holds one, made before any handshake,
// for as long as it runs; both are unloaded when it goes.
class TlsProviders {
public:
    TlsProviders();
    ~TlsProviders();
    TlsProviders(const TlsProviders&) = delete;
    TlsProviders& operator=(const TlsProviders&) = delete;

    // False when the legacy provider is not installed; newer files still open then.
    bool legacyLoaded() const { return m_defaults != nullptr && m_legacy != nullptr; }

private:
    ossl_provider_st* m_defaults;
    ossl_provider_st* m_legacy;
};

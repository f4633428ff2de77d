#include "tls_providers.h"

#include <openssl/provider.h>

// Loading one provider explicitly stops the default one from loading by itself: both are
// loaded.
TlsProviders::TlsProviders()
    : m_defaults(OSSL_PROVIDER_load(nullptr, "default")),
      m_legacy(OSSL_PROVIDER_load(nullptr, "legacy"))
{
}

TlsProviders::~TlsProviders()
{
    // Unloaded in the other order; a provider never loaded is null, which unloads nothing.
    if (m_legacy != nullptr) {
        OSSL_PROVIDER_unload(m_legacy);
    }
    if (m_defaults != nullptr) {
        OSSL_PROVIDER_unload(m_defaults);
    }
}

#include "tls_providers.h"

#include <openssl/provider.h>

bool loadLegacyTlsProviders()
{
    // Loading one provider explicitly stops the default one from loading by itself: both are
    // loaded. They stay loaded until the process ends.
    const bool defaults = OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    const bool legacy = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    return defaults && legacy;
}

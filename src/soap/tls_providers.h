#pragma once

// Loads OpenSSL's legacy provider beside the default one, so that older PKCS#12 files (RC2 or
// 3DES) open. Process policy: the program's entry point calls it once, before any handshake.
// Returns false when the legacy provider is not installed; newer files still open then.
bool loadLegacyTlsProviders();

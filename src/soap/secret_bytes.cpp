/*
 * Keeps bytes in a vector that clear() wipes before emptying; destruction and move assignment both
 * go through it.
 */
#include "secret_bytes.h"

#include <openssl/crypto.h>
#include <utility>

SecretBytes::SecretBytes(QByteArrayView bytes) : m_bytes(bytes.begin(), bytes.end()) {}

SecretBytes SecretBytes::nulTerminated(QByteArrayView bytes)
{
    SecretBytes made;
    // Room for the NUL is reserved up front: a reallocation in push_back would free a block still
    // holding the bytes.
    made.m_bytes.reserve(size_t(bytes.size()) + 1);
    made.m_bytes.assign(bytes.begin(), bytes.end());
    made.m_bytes.push_back('\0');
    return made;
}

SecretBytes::~SecretBytes()
{
    clear();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes))
{
    other.m_bytes.clear();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        // Wiped before the move, which would otherwise release the old buffer as it is.
        clear();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

void SecretBytes::clear()
{
    // OPENSSL_cleanse is not optimised away as a memset before freeing may be.
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

/*
 * Composes the user name for libcurl and empties secrets, overwriting each non-empty buffer with
 * zeros before its string is replaced by a null one.
 */
#include "credentials.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace {

// A write through a volatile pointer is one the compiler may not drop as dead.
void zero(void* memory, size_t bytes)
{
    auto* volatile bytePointer = static_cast<unsigned char*>(memory);
    for (size_t i = 0; i < bytes; ++i) {
        bytePointer[i] = 0;
    }
}

} // namespace

QString Credentials::curlUser() const
{
    // Domain CORP and user anna give CORP\anna; without a domain, user goes out as typed.
    if (scheme == AuthScheme::Ntlm && !domain.isEmpty()) {
        return domain + u'\\' + user;
    }
    return user;
}

void Credentials::wipe()
{
    wipeText(user);
    wipeText(password);
    wipeText(domain);
}

void wipeText(QString& text)
{
    if (!text.isEmpty()) {
        // size() counts 16-bit units: 8 characters are 16 bytes.
        zero(text.data(), size_t(text.size()) * sizeof(QChar));
    }
    text = QString();
}

void wipeBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        zero(bytes.data(), size_t(bytes.size()));
    }
    bytes = QByteArray();
}

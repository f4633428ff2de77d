#pragma once

#include <QString>

#include <chrono>
#include <memory>

class CredentialStore;
class TlsTrust;

// Bounds of one exchange. Users get the defaults; tests may shorten them.
struct HttpBounds {
    std::chrono::milliseconds connect{std::chrono::seconds(60)};
    // Nothing received and nothing sent for this long ends the exchange.
    std::chrono::milliseconds idle{std::chrono::seconds(120)};
    qint64 maxBodyBytes = qint64(256) * 1024 * 1024;
    int maxRedirects = 10;
    // A file of trusted certificate authorities in place of the system's store (tests only).
    QString caFile;
    // What the user trusts and shows for this run; none when nothing was chosen.
    std::shared_ptr<const TlsTrust> trust;
    // What the user gave to sign in with, for this run; none: nothing is kept between requests.
    std::shared_ptr<CredentialStore> credentials;
};

#pragma once

#include "credentials.h"

#include <QList>
#include <QString>

#include <optional>

// Where credentials were given for: the service or the proxy at host and port, the scheme and
// the realm it challenged with.
struct CredentialPlace {
    bool proxy = false;
    QString host; // lower case
    int port = 0;
    AuthScheme scheme = AuthScheme::Basic;
    QString realm;

    bool operator==(const CredentialPlace&) const = default;
};

// What the user gave, for the program's run only: never written anywhere, each password's
// memory overwritten when it is replaced, forgotten or the store ends. Owned by whoever runs
// the presses and handed down.
class CredentialStore {
public:
    CredentialStore() = default;
    ~CredentialStore();
    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    // Keeps credentials for place, in place of any kept for it before.
    void keep(const CredentialPlace& place, Credentials credentials);
    std::optional<Credentials> find(const CredentialPlace& place) const;
    // The credentials kept for the service or proxy at host and port, with the scheme that
    // may go with the first request (Basic), whatever the realm: the last kept.
    std::optional<Credentials> findUnasked(bool proxy, const QString& host, int port) const;
    // After a refusal: the credentials kept for place go.
    void forget(const CredentialPlace& place);
    bool isEmpty() const { return m_kept.isEmpty(); }

private:
    struct Kept {
        CredentialPlace place;
        Credentials credentials;
    };
    QList<Kept> m_kept;
};

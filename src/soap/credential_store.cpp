/*
 * Keeps credentials in a list, newest last, comparing hosts in lower case. keep() removes any
 * older entry through forget() before it appends, so a place has one entry at most. Both lookups
 * return copies, or nothing when no place matches.
 */
#include "credential_store.h"

#include <utility>

namespace {

CredentialPlace normalized(CredentialPlace place)
{
    place.host = place.host.toLower();
    return place;
}

} // namespace

CredentialStore::~CredentialStore()
{
    for (Kept& kept : m_kept) {
        kept.credentials.wipe();
    }
}

void CredentialStore::keep(const CredentialPlace& place, Credentials credentials)
{
    forget(place);
    m_kept.append(Kept{normalized(place), std::move(credentials)});
}

std::optional<Credentials> CredentialStore::find(const CredentialPlace& place) const
{
    const CredentialPlace wanted = normalized(place);
    for (const Kept& kept : m_kept) {
        if (kept.place == wanted) {
            return kept.credentials;
        }
    }
    return std::nullopt;
}

std::optional<Credentials> CredentialStore::findUnasked(bool proxy, const QString& host,
                                                        int port) const
{
    const QString lowerHost = host.toLower();
    // Newest first: with realm A kept, then B, then A again, the list is B, A and the credentials
    // for A are returned.
    for (auto it = m_kept.crbegin(); it != m_kept.crend(); ++it) {
        const CredentialPlace& place = it->place;
        if (place.proxy == proxy && place.host == lowerHost && place.port == port &&
            place.scheme == AuthScheme::Basic) {
            return it->credentials;
        }
    }
    return std::nullopt;
}

void CredentialStore::forget(const CredentialPlace& place)
{
    const CredentialPlace wanted = normalized(place);
    // Backwards, so that removing an entry does not shift those still to be checked.
    for (qsizetype i = m_kept.size() - 1; i >= 0; --i) {
        if (m_kept[i].place == wanted) {
            m_kept[i].credentials.wipe();
            m_kept.removeAt(i);
        }
    }
}

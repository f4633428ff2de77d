#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The schemes the program signs in with. libcurl's own "any" picks Negotiate and never falls
// back to NTLM when the user has no ticket, so exactly one is ever passed.
enum class AuthScheme { Basic, Digest, Ntlm, Negotiate };

// The scheme as a challenge names it ("Basic", "Digest", "NTLM", "Negotiate").
QString authSchemeName(AuthScheme scheme);
// The scheme a challenge names, whatever its case; nothing for a scheme not signed in with.
std::optional<AuthScheme> authSchemeNamed(QStringView name);

// What a 401's WWW-Authenticate or a 407's Proxy-Authenticate fields offer.
struct AuthChallenge {
    QStringList schemes; // as sent, in the order sent, each once
    QString realm;       // the first realm given, empty when none

    bool isEmpty() const { return schemes.isEmpty(); }
    // The offered schemes that the program signs in with, in the order sent.
    QList<AuthScheme> knownSchemes() const;
};

// Adds the challenges of one field's value ("Digest realm=\"x\", nonce=\"y\", Basic realm=\"x\"")
// to challenge: a field may carry several, and a head several such fields.
void readChallenges(QByteArrayView fieldValue, AuthChallenge& challenge);

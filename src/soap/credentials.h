#pragma once

#include "auth_challenge.h"

#include <QString>

// What the user gave to sign in with one scheme. Held in memory for the run only: never
// written, never shown.
struct Credentials {
    AuthScheme scheme = AuthScheme::Basic;
    QString user;     // may be "DOMAIN\user" for NTLM
    QString password; // empty for Negotiate, which uses the system's ticket
    QString domain;   // NTLM only

    // The user name as libcurl takes it: "DOMAIN\user" when an NTLM domain is given apart.
    QString curlUser() const;
    // Overwrites the password's and the user's memory with zeros and empties them.
    void wipe();
};

// Overwrites the characters of text in its own buffer (detached first) and empties it.
void wipeText(QString& text);
void wipeBytes(QByteArray& bytes);

#pragma once

#include "auth_challenge.h"

#include <QString>

// What a 401 or 407 asks, and of whom.
struct SignInQuestion {
    bool proxy = false; // a 407 from the proxy, not a 401 from the service
    QString host;
    int port = 0;
    AuthChallenge challenge;
    // The service (or the proxy) is reached over plain http://: Basic would send the password
    // readable.
    bool plainHttp = false;
    // Credentials given for this place were refused: the window says so and keeps the user.
    bool refusedAgain = false;
    QString userBefore;
};

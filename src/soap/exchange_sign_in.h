#pragma once

// What an exchange keeps to sign in again after a 401 or 407: the request as started, with the
// credentials each repeat sends. Private to the exchange.

#include "exchange_types.h"

#include <QString>
#include <QUrl>

#include <optional>

struct SignInRound {
    SignInRound() = default;
    ~SignInRound();
    SignInRound(const SignInRound&) = delete;
    SignInRound& operator=(const SignInRound&) = delete;

    // Sent again with each answer; its logins are what the present attempt sent.
    ExchangeRequest request;
};

namespace ExchangeInternals {

// Who asks for a sign-in: the service or the proxy at host and port.
struct SignInPlace {
    QString host; // lower case
    int port = 0;
    bool plainHttp = false;
};

// The service at url's host and port; none when the URL holds a user, whose credentials come
// first.
std::optional<SignInPlace> servicePlace(const QUrl& url);
// The proxy that libcurl takes from the environment for url, if any.
std::optional<SignInPlace> proxyPlace(const QUrl& url);

} // namespace ExchangeInternals

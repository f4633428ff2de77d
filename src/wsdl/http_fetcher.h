#pragma once

#include "document_fetcher.h"

#include <soap/http_bounds.h>

#include <memory>

// The fetcher of http and https documents: a GET over the exchange of the press, with its
// transport (proxy from the environment, TLS verified, redirects, compression) and bounds.
std::unique_ptr<DocumentFetcher> makeHttpFetcher(const HttpBounds& bounds = {});

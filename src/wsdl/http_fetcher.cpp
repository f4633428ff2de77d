/*
 * Keeps the concrete fetcher class out of its callers' sight.
 */
#include "http_fetcher.h"

#include "exchange_fetcher.h"

std::unique_ptr<DocumentFetcher> makeHttpFetcher(const HttpBounds& bounds)
{
    return std::make_unique<ExchangeFetcher>(bounds);
}

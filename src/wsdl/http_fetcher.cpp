#include "http_fetcher.h"

std::unique_ptr<DocumentFetcher> makeHttpFetcher(const HttpBounds&)
{
    return {};
}

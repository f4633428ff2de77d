#pragma once

#include "document_fetcher.h"

#include <soap/http_bounds.h>

#include <memory>

class Exchange;

// http and https documents by GET over the exchange of the press. Each document has an
// exchange of its own, ended and deleted once it has answered: no connection stays open.
class ExchangeFetcher : public DocumentFetcher {
    Q_OBJECT

public:
    explicit ExchangeFetcher(HttpBounds bounds = {});
    ~ExchangeFetcher() override;

    void fetch(const QUrl& url, qint64 maxBytes, Done done) override;
    void cancel() override;

private:
    void end();

    HttpBounds m_bounds;
    std::unique_ptr<Exchange> m_exchange;
};

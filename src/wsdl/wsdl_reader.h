#pragma once

#include "description.h"
#include "document_fetcher.h"

#include <soap/failure.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class DescriptionLoader;

// Reads a description from the address a user typed, one document after the other, driven by
// the event loop: exactly one of finished() or failed() follows each start().
class WsdlReader : public QObject {
    Q_OBJECT

public:
    // http stands for the fetcher of http and https documents; none: they cannot be read.
    explicit WsdlReader(std::unique_ptr<DocumentFetcher> http = {}, QObject* parent = nullptr);
    ~WsdlReader() override;

    // A reading ends with failed() once it has run this long, however its documents arrive
    // (a server that drips one byte a second stays within every bound of an exchange).
    static constexpr std::chrono::milliseconds defaultTotalBound = std::chrono::minutes(5);
    void setTotalBound(std::chrono::milliseconds bound) { m_totalBound = bound; }

    void start(const QString& address);
    // Ends a running reading with failed(Cancelled).
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(std::shared_ptr<const Description> description);
    void failed(const Failure& failure);
    // The http fetcher's questions about TLS, passed on (see Exchange).
    void certificateUntrusted(const CertificateQuestion& question, TrustAnswer* answer);
    void clientCertificateRequired(const ClientCertificateQuestion& question, TrustAnswer* answer);

private:
    void fetchNext();
    void fail(const Failure& failure);

    std::unique_ptr<DocumentFetcher> m_http;
    FileFetcher m_files;
    std::unique_ptr<DescriptionLoader> m_loader;
    DocumentFetcher* m_fetching = nullptr;
    bool m_running = false;
    std::chrono::milliseconds m_totalBound = defaultTotalBound;
    QTimer m_bound;
};

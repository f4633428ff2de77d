#pragma once

#include "description.h"
#include "document_fetcher.h"

#include <soap/credentials.h>
#include <soap/failure.h>
#include <soap/sign_in_question.h>

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// Reads a description from the address a user typed, one document after the other, driven by
// the event loop: exactly one of finished() or failed() follows each start(). The documents are
// fetched on the reader's thread and parsed and resolved on a thread of the reader's own, so
// that a window reading a large description keeps answering.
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
    // Ends a running reading with failed(Cancelled) at once; a parse in progress stops soon
    // after, unheard.
    void cancel();
    bool isRunning() const { return m_running; }
    // The bytes of the latest reading's documents, counted as they came; a reading refused as
    // too large counts the bound it passed. (Whoever keeps memory for later knows from it when
    // a reading has been large.)
    qint64 bytesRead() const { return m_bytesRead; }

Q_SIGNALS:
    // Now and then while a large document is parsed: its bytes parsed and its size.
    void parsing(qint64 parsed, qint64 total);
    // The documents are read; their definitions are being resolved.
    void resolving();
    void finished(std::shared_ptr<const Description> description);
    void failed(const Failure& failure);
    // The question of the exchange that fetches a document (see Exchange), passed on.
    void authenticationRequired(const SignInQuestion& question, std::optional<Credentials>* answer);
    // The http fetcher's questions about TLS, passed on (see Exchange).
    void certificateUntrusted(const CertificateQuestion& question, TrustAnswer* answer);
    void clientCertificateRequired(const ClientCertificateQuestion& question, TrustAnswer* answer);

private:
    struct Job;
    bool isCurrent(const std::weak_ptr<Job>& job) const;
    void fetchNext();
    void parse(QByteArray bytes);
    void fail(const Failure& failure);

    std::unique_ptr<DocumentFetcher> m_http;
    FileFetcher m_files;
    // The reading in progress, shared with the parsing thread while it works on it.
    std::shared_ptr<Job> m_job;
    DocumentFetcher* m_fetching = nullptr;
    bool m_running = false;
    qint64 m_bytesRead = 0;
    std::chrono::milliseconds m_totalBound = defaultTotalBound;
    QTimer m_bound;
    QThreadPool m_parsing;
};

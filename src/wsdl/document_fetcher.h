#pragma once

#include <soap/failure.h>
#include <soap/tls_questions.h>

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Fetches one document of a description at a time. done is called exactly once, from the event
// loop, with the bytes or the failure, unless cancel() comes first. An https fetch may ask
// about TLS meanwhile, as an exchange does.
class DocumentFetcher : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<Failure> failure, QByteArray bytes)>;

    ~DocumentFetcher() override = default;
    virtual void fetch(const QUrl& url, qint64 maxBytes, Done done) = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void certificateUntrusted(const CertificateQuestion& question, TrustAnswer* answer);
    void clientCertificateRequired(const ClientCertificateQuestion& question, TrustAnswer* answer);
};

// Local files (file: URLs).
class FileFetcher : public DocumentFetcher {
public:
    void fetch(const QUrl& url, qint64 maxBytes, Done done) override;
    void cancel() override;

private:
    // Holds the pending delivery; cancel() replaces it, which drops the delivery.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

#pragma once

#include <soap/credentials.h>
#include <soap/failure.h>
#include <soap/sign_in_question.h>
#include <soap/tls_questions.h>

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Fetches one document of a description at a time. done is called exactly once, from the event
// loop, with the bytes or the failure, unless cancel() comes first. A fetch may ask for a
// sign-in or about TLS meanwhile, as an exchange does.
class DocumentFetcher : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<Failure> failure, QByteArray bytes)>;

    ~DocumentFetcher() override = default;
    virtual void fetch(const QUrl& url, qint64 maxBytes, Done done) = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    // The questions of the exchange that fetches a document (see Exchange), passed on.
    void authenticationRequired(const SignInQuestion& question, std::optional<Credentials>* answer);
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

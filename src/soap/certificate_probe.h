#pragma once

#include "failure.h"
#include "http_bounds.h"
#include "tls_certificate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// One more handshake with a server whose certificate failed verification, this time without
// verification, to read the chain it shows; no HTTP request is sent. Driven by the event loop as
// the exchange is; ends with exactly one of chainRead() and failed(), emitted once libcurl has
// returned.
class CertificateProbe : public QObject {
    Q_OBJECT

public:
    explicit CertificateProbe(QObject* parent = nullptr);
    ~CertificateProbe() override;

    // The URL's host and port are probed; the connect bound is the bounds'.
    void start(const QString& url, const HttpBounds& bounds = {});
    void cancel();

Q_SIGNALS:
    // The server's certificate first.
    void chainRead(const QList<CertificateDetails>& chain);
    void failed(const Failure& failure);

public:
    struct Running;

private:
    void socketAction(qintptr socket, int events);
    void afterAction();

    QTimer m_curlTimer;
    std::unique_ptr<Running> m_running;
};

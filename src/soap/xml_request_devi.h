#pragma once

#include "exchange.h"
#include "failure.h"
#include "http_bounds.h"
#include "soap_fault.h"
#include "soap_version.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ReadingSink;
class ResponseBuffers;

// One SOAP exchange: posts the request, hands the raw response to whoever shows it (the main
// window's txtWsResponse) and delivers the result text. The exchange runs on the event loop;
// the result comes with finished().
class XMLRequestDevi : public QObject {
    Q_OBJECT

public:
    // Receives the raw response as soon as it has arrived, before any extraction.
    using ShowResponse = std::function<void(const QString&)>;

    // buffers, when given, lend the response text the buffer of an earlier one and are told
    // when a large response has been shown; they outlive the exchange.
    explicit XMLRequestDevi(ShowResponse showResponse, HttpBounds bounds = {},
                            ResponseBuffers* buffers = nullptr, QObject* parent = nullptr);
    ~XMLRequestDevi() override;

    // Starts the exchange. finished() follows exactly once, from the event loop, with the
    // requested fields' texts joined by ",", the fallback cut, the empty text, or the error
    // text; nothing is thrown.
    void PostWebservice(QString fields, QString address, QString action, QString request);
    // Ends a running exchange: finished() comes at once with the cancellation's error text.
    void cancel();
    bool isRunning() const;

    // The HTTP exchange underneath, for its head, progress and body signals.
    const Exchange& exchange() const { return m_exchange; }
    // After finished(): the failure the error text tells of, if any; and whether the raw
    // response was shown.
    const std::optional<Failure>& failure() const { return m_failure; }
    bool responseShown() const { return m_responseShown; }
    // The SOAP version of the envelope the last PostWebservice sent; None when the request was
    // refused before its headers were chosen.
    SoapVersion soapVersion() const { return m_version; }
    // The Fault of the response shown, if it is one: found when the response is read.
    const std::optional<SoapFault>& fault() const { return m_fault; }

    // The text of the first element named tag (letter case ignored) in xml, or "N/A".
    static QString buscarXML(QString tag, QString xml);

    // The failure of an exchange that ended in an error status with an empty body, which would
    // otherwise look like a good empty answer.
    static std::optional<Failure> emptyErrorResponse(const ExchangeResponse& response);

Q_SIGNALS:
    void finished(const QString& result);
    // The exchange's question (see Exchange), passed on.
    void authenticationRequired(const SignInQuestion& question, std::optional<Credentials>* answer);
    // The exchange's questions about TLS, passed on (see Exchange).
    void certificateUntrusted(const CertificateQuestion& question, TrustAnswer* answer);
    void clientCertificateRequired(const ClientCertificateQuestion& question, TrustAnswer* answer);

private:
    void onResponse(const ExchangeResponse& response);
    void end(const Failure& failure);
    // The reader goes, and the exchange gives it nothing more.
    void dropReader();

    ShowResponse m_showResponse;
    ResponseBuffers* m_buffers;
    Exchange m_exchange;
    QString m_fields;
    // Decodes and searches the body as it arrives; what went wrong there, if anything.
    std::unique_ptr<ReadingSink> m_reader;
    std::optional<Failure> m_failure;
    bool m_responseShown = false;
    SoapVersion m_version = SoapVersion::None;
    std::optional<SoapFault> m_fault;
};

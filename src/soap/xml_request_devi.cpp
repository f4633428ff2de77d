#include "xml_request_devi.h"

#include "extraction.h"
#include "reading_sink.h"
#include "request_body.h"
#include "request_headers.h"
#include "response_buffers.h"
#include "response_reader.h"

using namespace Qt::StringLiterals;

XMLRequestDevi::XMLRequestDevi(ShowResponse showResponse, HttpBounds bounds,
                               ResponseBuffers* buffers, QObject* parent)
    : QObject(parent), m_showResponse(std::move(showResponse)), m_buffers(buffers),
      m_exchange(std::move(bounds))
{
    // Each piece of the body goes to the reader, which decodes and searches it as it comes,
    // while its bytes are at hand; the exchange need not keep them.
    connect(&m_exchange, &Exchange::finished, this, &XMLRequestDevi::onResponse);
    connect(&m_exchange, &Exchange::failed, this, &XMLRequestDevi::end);
    connect(&m_exchange, &Exchange::authenticationRequired, this,
            &XMLRequestDevi::authenticationRequired);
    connect(&m_exchange, &Exchange::certificateUntrusted, this,
            &XMLRequestDevi::certificateUntrusted);
    connect(&m_exchange, &Exchange::clientCertificateRequired, this,
            &XMLRequestDevi::clientCertificateRequired);
}

XMLRequestDevi::~XMLRequestDevi() = default;

void XMLRequestDevi::PostWebservice(QString fields, QString address, QString action,
                                    QString request)
{
    m_exchange.cancel();
    m_failure.reset();
    m_responseShown = false;
    m_fault.reset();
    m_version = SoapVersion::None;
    m_fields = std::move(fields);
    QByteArray body;
    SoapVersion version = SoapVersion::None;
    if (std::optional<Failure> refused =
            failureOf([&] { body = RequestBody::of(request, &version); })) {
        m_exchange.refuse(std::move(*refused));
        return;
    }
    request.clear(); // only the body is needed from here on
    m_reader = std::make_unique<ReadingSink>(m_fields, m_buffers);
    m_exchange.setBodySink(m_reader.get());
    m_version = version;
    m_exchange.start(
        ExchangeRequest{"POST", address, soapRequestHeaders(version, action), std::move(body)});
}

void XMLRequestDevi::cancel()
{
    m_exchange.cancel();
}

bool XMLRequestDevi::isRunning() const
{
    return m_exchange.isRunning();
}

std::optional<Failure> XMLRequestDevi::emptyErrorResponse(const ExchangeResponse& response)
{
    if (response.status < 400 || !response.body.isEmpty() || response.bodyBytes > 0) {
        return std::nullopt;
    }
    // "HTTP/1.1 404 Not Found": the reason phrase follows the second blank.
    const QByteArray& line = response.statusLine;
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    const QByteArray reason = second < 0 ? QByteArray() : line.sliced(second + 1).trimmed();
    return Failure{response.status, (reason.isEmpty() ? u"HTTP status %1"_s.arg(response.status)
                                                      : QString::fromUtf8(reason)) +
                                        u" (the response was empty)"_s};
}

void XMLRequestDevi::onResponse(const ExchangeResponse& response)
{
    if (std::optional<Failure> failure = emptyErrorResponse(response)) {
        end(*failure);
        return;
    }
    // Read while it arrived.
    const std::optional<Failure> readFailure = m_reader ? m_reader->failure() : std::nullopt;
    if (readFailure || !m_reader) {
        end(readFailure.value_or(Failure{FailureCode::Unexpected, u"No response was read"_s}));
        return;
    }
    QString result;
    const std::optional<Failure> failure = failureOf([&] {
        // Decoded and searched while it arrived: the text is the body decoded whole, the result
        // what resultOf gives for it.
        const QString text = m_reader->reader().takeText();
        // The raw response is shown before any extraction, so it stays even if that fails.
        m_showResponse(text);
        m_responseShown = true;
        m_fault = soapFault(text);
        result = m_reader->reader().result();
    });
    dropReader();
    if (m_buffers != nullptr) {
        m_buffers->releaseWhenIdle(response.bodyBytes);
    }
    if (failure) {
        end(*failure);
        return;
    }
    Q_EMIT finished(result);
}

void XMLRequestDevi::dropReader()
{
    m_exchange.setBodySink(nullptr);
    m_reader.reset();
}

void XMLRequestDevi::end(const Failure& failure)
{
    dropReader();
    m_failure = failure;
    Q_EMIT finished(errorText(failure));
}

QString XMLRequestDevi::buscarXML(QString tag, QString xml)
{
    return Extraction::elementText(tag, xml);
}

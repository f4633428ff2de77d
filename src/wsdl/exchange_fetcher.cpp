/*
 * Fetches one document at a time by GET and turns the exchange's outcome into the reading's own
 * terms: a body, or a Failure with a WsdlError code. A fetch makes a new exchange, wires its
 * signals and starts it. Its finished or failed signal then lets go of the exchange before calling
 * done, while the requests for credentials or certificate decisions pass straight on as this
 * fetcher's signals.
 */
#include "exchange_fetcher.h"

#include "wsdl_errors.h"

#include <soap/exchange.h>
#include <soap/shown_text.h>

using namespace Qt::StringLiterals;

namespace {

// The exchange's failure inside the reading's own: its code and text, without a second
// "Error:" (errorText gives the reading's failure its one).
QString innerText(const Failure& failure)
{
    return QString::number(failure.code) + u" - "_s + failure.description;
}

} // namespace

ExchangeFetcher::ExchangeFetcher(HttpBounds bounds) : m_bounds(std::move(bounds)) {}

// Defined here, where Exchange is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
ExchangeFetcher::~ExchangeFetcher() = default;

void ExchangeFetcher::end()
{
    // Not deleted from inside its own signal.
    if (m_exchange) {
        m_exchange.release()->deleteLater();
    }
}

void ExchangeFetcher::cancel()
{
    // The handlers hang on the exchange as their context, so they go with it and done is not
    // called for a cancelled fetch.
    m_exchange.reset(); // ended quietly, no signal
}

void ExchangeFetcher::fetch(const QUrl& url, qint64 maxBytes, Done done)
{
    m_exchange.reset();
    HttpBounds bounds = m_bounds;
    // The tighter limit wins: a bound of 100 bytes with maxBytes 30 gives 30. Only the copy
    // changes, so the next fetch starts from m_bounds again.
    bounds.maxBodyBytes = std::min(bounds.maxBodyBytes, maxBytes);
    m_exchange = std::make_unique<Exchange>(bounds);
    const QString address = url.toString();
    QObject::connect(m_exchange.get(), &Exchange::authenticationRequired, this,
                     &DocumentFetcher::authenticationRequired);
    connect(m_exchange.get(), &Exchange::certificateUntrusted, this,
            &DocumentFetcher::certificateUntrusted);
    connect(m_exchange.get(), &Exchange::clientCertificateRequired, this,
            &DocumentFetcher::clientCertificateRequired);
    QObject::connect(
        m_exchange.get(), &Exchange::finished, m_exchange.get(),
        [this, address, done](const ExchangeResponse& response) {
            // Before done, which may start the next fetch: m_exchange is then already empty, and
            // the reset there cannot destroy the exchange still emitting this signal. The response
            // stays readable until control returns to the event loop.
            end();
            // An HTTP answer outside 2xx is a failure here though the exchange finished: 204
            // passes, 304 does not.
            if (response.status < 200 || response.status > 299) {
                done(Failure{WsdlError::HttpError,
                             u"%1 answered %2"_s.arg(address, shownText(response.statusLine))},
                     {});
                return;
            }
            done(std::nullopt, response.body);
        });
    QObject::connect(
        m_exchange.get(), &Exchange::failed, m_exchange.get(),
        [this, address, done](const Failure& failure) {
            end();
            if (failure.code == FailureCode::Cancelled) {
                done(Failure{WsdlError::Cancelled, u"The reading was cancelled"_s}, {});
            } else if (failure.code == FailureCode::ResponseTooLarge) {
                done(Failure{WsdlError::TooLarge, u"The description's documents pass 256 MiB"_s},
                     {});
            } else if (failure.code == FailureCode::SchemeNotAllowed && !failure.notSent) {
                // A request had already gone out, so the refused scheme came from a redirect. With
                // notSent set, the same code falls to the next branch.
                done(Failure{WsdlError::CannotRead,
                             u"%1 was redirected to an address that is not http or https"_s.arg(
                                 address)},
                     {});
            } else if (failure.notSent) {
                done(Failure{WsdlError::CannotRead,
                             u"%1 cannot be read: %2"_s.arg(address, innerText(failure))},
                     {});
            } else {
                done(Failure{WsdlError::Unreachable,
                             u"%1 cannot be reached: %2"_s.arg(address, innerText(failure))},
                     {});
            }
        });
    // Started last, so that no signal is raised before its handler is connected.
    m_exchange->start({"GET", address, {}, {}});
}

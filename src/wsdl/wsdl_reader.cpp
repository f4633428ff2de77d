#include "wsdl_reader.h"

#include "description_loader.h"
#include "wsdl_errors.h"

#include <soap/exchange_checks.h>

#include <QTimer>

using namespace Qt::StringLiterals;

WsdlReader::WsdlReader(std::unique_ptr<DocumentFetcher> http, QObject* parent)
    : QObject(parent), m_http(std::move(http))
{
    if (m_http) {
        connect(m_http.get(), &DocumentFetcher::certificateUntrusted, this,
                &WsdlReader::certificateUntrusted);
        connect(m_http.get(), &DocumentFetcher::clientCertificateRequired, this,
                &WsdlReader::clientCertificateRequired);
    }
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        const qint64 ms = m_totalBound.count();
        const QString within = ms % 60000 == 0 ? u"%1 minutes"_s.arg(ms / 60000)
                                               : u"%1 seconds"_s.arg(double(ms) / 1000.0);
        fail(Failure{WsdlError::TotalBoundReached,
                     u"The reading did not end within %1"_s.arg(within)});
    });
}

WsdlReader::~WsdlReader()
{
    if (m_fetching != nullptr) {
        m_fetching->cancel();
    }
}

void WsdlReader::start(const QString& address)
{
    if (isRunning()) {
        cancel();
    }
    m_bound.start(m_totalBound);
    try {
        m_loader = std::make_unique<DescriptionLoader>(DescriptionLoader::addressUrl(address));
    } catch (const Failure& failure) {
        // Reported from the event loop, as every other end of a reading.
        m_running = true;
        QTimer::singleShot(0, this, [this, failure] {
            if (m_running && !m_loader) {
                fail(failure);
            }
        });
        return;
    }
    m_running = true;
    fetchNext();
}

void WsdlReader::cancel()
{
    if (!isRunning()) {
        return;
    }
    fail(Failure{WsdlError::Cancelled, u"The reading was cancelled"_s});
}

void WsdlReader::fail(const Failure& failure)
{
    if (m_fetching != nullptr) {
        m_fetching->cancel();
        m_fetching = nullptr;
    }
    m_loader.reset();
    m_running = false;
    m_bound.stop();
    // Addresses in the texts keep their user names, not their passwords.
    Q_EMIT failed(Failure{failure.code, withoutPasswords(failure.description), failure.notSent});
}

void WsdlReader::fetchNext()
{
    const std::optional<QUrl> url = m_loader->next();
    if (!url) {
        try {
            std::shared_ptr<const Description> description = m_loader->finish();
            m_loader.reset();
            m_running = false;
            m_bound.stop();
            Q_EMIT finished(std::move(description));
        } catch (const Failure& failure) {
            fail(failure);
        }
        return;
    }
    m_fetching = url->isLocalFile() ? static_cast<DocumentFetcher*>(&m_files) : m_http.get();
    if (m_fetching == nullptr) {
        fail(Failure{WsdlError::CannotRead,
                     u"%1 cannot be read: http is not available"_s.arg(url->toString())});
        return;
    }
    m_fetching->fetch(*url, m_loader->remainingBytes(),
                      [this](std::optional<Failure> failure, QByteArray bytes) {
                          m_fetching = nullptr;
                          if (failure) {
                              fail(*failure);
                              return;
                          }
                          try {
                              m_loader->add(bytes);
                          } catch (const Failure& parseFailure) {
                              fail(parseFailure);
                              return;
                          }
                          bytes = QByteArray();
                          fetchNext();
                      });
}

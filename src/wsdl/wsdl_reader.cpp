#include "wsdl_reader.h"

#include "description_loader.h"
#include "exchange_fetcher.h"
#include "wsdl_errors.h"

#include <soap/exchange_checks.h>

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

struct WsdlReader::Job {
    std::unique_ptr<DescriptionLoader> loader;
    std::atomic<bool> cancelled = false;
};

// The results the parsing thread posts name their job weakly: a cancelled job's model is freed
// on that thread, not on the window's.
bool WsdlReader::isCurrent(const std::weak_ptr<Job>& job) const
{
    return m_job && m_job == job.lock();
}

WsdlReader::WsdlReader(std::unique_ptr<DocumentFetcher> http, QObject* parent)
    : QObject(parent), m_http(std::move(http))
{
    m_parsing.setMaxThreadCount(1);
    if (m_http) {
        connect(m_http.get(), &DocumentFetcher::authenticationRequired, this,
                [this](const SignInQuestion& question, std::optional<Credentials>* answer) {
                    // The time the user takes to answer does not count against the bound.
                    const int left = m_bound.remainingTime();
                    m_bound.stop();
                    const QPointer<WsdlReader> alive(this);
                    Q_EMIT authenticationRequired(question, answer);
                    if (!alive.isNull() && m_running && left >= 0) {
                        m_bound.start(left);
                    }
                });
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
    if (m_job) {
        m_job->cancelled = true;
    }
    // The parsing thread posts to this object: it ends before the object does.
    m_parsing.waitForDone();
}

void WsdlReader::start(const QString& address)
{
    if (isRunning()) {
        cancel();
    }
    m_bound.start(m_totalBound);
    m_job = std::make_shared<Job>();
    m_bytesRead = 0;
    try {
        m_job->loader = std::make_unique<DescriptionLoader>(DescriptionLoader::addressUrl(address));
    } catch (const Failure& failure) {
        // Reported from the event loop, as every other end of a reading.
        m_running = true;
        QTimer::singleShot(0, this, [this, job = m_job, failure] {
            if (m_running && m_job == job) {
                fail(failure);
            }
        });
        return;
    }
    const std::weak_ptr<Job> weak = m_job;
    m_job->loader->setWatch(
        ParseWatch{&m_job->cancelled, [this, weak](qint64 parsed, qint64 total) {
                       QMetaObject::invokeMethod(
                           this,
                           [this, weak, parsed, total] {
                               if (isCurrent(weak)) {
                                   Q_EMIT parsing(parsed, total);
                               }
                           },
                           Qt::QueuedConnection);
                   }});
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
    if (m_job) {
        m_job->cancelled = true;
        m_job.reset();
    }
    m_running = false;
    m_bound.stop();
    if (failure.code == WsdlError::TooLarge) {
        m_bytesRead = std::max(m_bytesRead, WsdlError::maxBytes);
    }
    // Addresses in the texts keep their user names, not their passwords.
    Q_EMIT failed(Failure{failure.code, withoutPasswords(failure.description), failure.notSent});
}

void WsdlReader::fetchNext()
{
    const std::optional<QUrl> url = m_job->loader->next();
    if (!url) {
        Q_EMIT resolving();
        m_parsing.start([this, job = m_job] {
            std::shared_ptr<const Description> description;
            std::optional<Failure> failure;
            try {
                description = job->loader->finish();
            } catch (const Failure& f) {
                failure = f;
            }
            QMetaObject::invokeMethod(
                this,
                [this, weak = std::weak_ptr(job), description = std::move(description),
                 failure]() mutable {
                    if (!isCurrent(weak)) {
                        return; // cancelled meanwhile
                    }
                    if (failure) {
                        fail(*failure);
                        return;
                    }
                    m_job.reset();
                    m_running = false;
                    m_bound.stop();
                    Q_EMIT finished(std::move(description));
                },
                Qt::QueuedConnection);
        });
        return;
    }
    m_fetching = url->isLocalFile() ? static_cast<DocumentFetcher*>(&m_files) : m_http.get();
    if (m_fetching == nullptr) {
        fail(Failure{WsdlError::CannotRead,
                     u"%1 cannot be read: http is not available"_s.arg(url->toString())});
        return;
    }
    m_fetching->fetch(*url, m_job->loader->remainingBytes(),
                      [this](std::optional<Failure> failure, QByteArray bytes) {
                          m_fetching = nullptr;
                          m_bytesRead += bytes.size();
                          if (failure) {
                              fail(*failure);
                              return;
                          }
                          parse(std::move(bytes));
                      });
}

void WsdlReader::parse(QByteArray bytes)
{
    m_parsing.start([this, job = m_job, bytes = std::move(bytes)]() mutable {
        std::optional<Failure> failure;
        try {
            job->loader->add(bytes);
        } catch (const Failure& f) {
            failure = f;
        }
        bytes = QByteArray();
        QMetaObject::invokeMethod(
            this,
            [this, weak = std::weak_ptr(job), failure] {
                if (!isCurrent(weak)) {
                    return; // cancelled meanwhile
                }
                if (failure) {
                    fail(*failure);
                    return;
                }
                fetchNext();
            },
            Qt::QueuedConnection);
    });
}

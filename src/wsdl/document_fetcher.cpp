/*
 * Reads a local file within a byte limit and hands its bytes, or a failure, to the callback on a
 * later turn of the event loop.
 */
#include "document_fetcher.h"

#include "wsdl_errors.h"

#include <QFile>
#include <QTimer>

using namespace Qt::StringLiterals;

void FileFetcher::fetch(const QUrl& url, qint64 maxBytes, Done done)
{
    std::optional<Failure> failure;
    QByteArray bytes;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        failure = Failure{WsdlError::CannotRead,
                          u"%1 cannot be read: %2"_s.arg(url.toString(), file.errorString())};
    } else if (file.size() > maxBytes) {
        failure = Failure{WsdlError::TooLarge, u"The description's documents pass 256 MiB"_s};
    } else {
        // Asks for one byte past the limit, so a file that grew after the size check is still
        // caught: with a limit of 10, reading 11 bytes means too large.
        bytes = file.read(maxBytes + 1);
        if (bytes.size() > maxBytes) {
            failure = Failure{WsdlError::TooLarge, u"The description's documents pass 256 MiB"_s};
            bytes.clear();
        }
    }
    QTimer::singleShot(0, m_context.get(), [done = std::move(done), failure, bytes]() mutable {
        done(failure, std::move(bytes));
    });
}

void FileFetcher::cancel()
{
    m_context = std::make_unique<QObject>();
}

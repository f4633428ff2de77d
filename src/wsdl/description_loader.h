#pragma once

#include "description.h"
#include "document_parser.h"
#include "wsdl_errors.h"

#include <QByteArrayView>
#include <QSet>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Reads a description document by document, without fetching any itself: the caller fetches
// what next() names and hands the bytes to add(), until next() names nothing; finish() then
// resolves the model and lists the operations. References are followed relative to the
// document that names them, each document once, within the bounds of documents and bytes.
// Every failure throws a Failure.
class DescriptionLoader {
public:
    explicit DescriptionLoader(const QUrl& root);
    ~DescriptionLoader();

    std::optional<QUrl> next() const;
    // The most bytes the next document may have.
    qint64 remainingBytes() const { return WsdlError::maxBytes - m_bytes; }
    // The bytes of the document next() named.
    void add(QByteArrayView bytes);
    // For a loader working on a thread of its own: what stops its parses and hears of their
    // progress.
    void setWatch(ParseWatch watch) { m_watch = std::move(watch); }
    std::unique_ptr<Description> finish();

    // The address a user types: an http or https URL, a file: URL or a local file path.
    static QUrl addressUrl(const QString& address);

private:
    void follow(const QUrl& base, const DocumentReference& reference);
    void resolveByName();
    void listOperations();

    struct Pending {
        QUrl url;
        int chameleon = 0;
    };
    std::unique_ptr<Description> m_description;
    QUrl m_root;
    bool m_rootIsHttp;
    std::deque<Pending> m_pending;
    QSet<QString> m_named;
    qint64 m_bytes = 0;
    int m_read = 0;
    ParseWatch m_watch;
};

// Reads a description at once, its documents given by fetch (which throws a Failure for one it
// cannot give): for the tests, the fuzzer and the benchmarks.
std::unique_ptr<Description> readDescription(const QUrl& root,
                                             const std::function<QByteArray(const QUrl&)>& fetch);

#pragma once

#include "description.h"
#include "document_fetcher.h"

#include <soap/failure.h>

#include <QObject>
#include <QString>

#include <memory>

class DescriptionLoader;

// Reads a description from the address a user typed, one document after the other, driven by
// the event loop: exactly one of finished() or failed() follows each start().
class WsdlReader : public QObject {
    Q_OBJECT

public:
    // http stands for the fetcher of http and https documents; none: they cannot be read.
    explicit WsdlReader(std::unique_ptr<DocumentFetcher> http = {}, QObject* parent = nullptr);
    ~WsdlReader() override;

    void start(const QString& address);
    // Ends a running reading with failed(Cancelled).
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(std::shared_ptr<const Description> description);
    void failed(const Failure& failure);

private:
    void fetchNext();
    void fail(const Failure& failure);

    std::unique_ptr<DocumentFetcher> m_http;
    FileFetcher m_files;
    std::unique_ptr<DescriptionLoader> m_loader;
    DocumentFetcher* m_fetching = nullptr;
    bool m_running = false;
};

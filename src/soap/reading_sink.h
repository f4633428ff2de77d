#pragma once

#include "body_sink.h"
#include "failure.h"
#include "response_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The body sink of a press: each head and piece goes to its ResponseReader as it comes, so that
// after the last byte only the ends are left to read. The first failure of the reading is kept,
// and nothing is read after it.
class ReadingSink : public BodySink {
public:
    // buffers, when given, lend the text the buffer of an earlier one.
    explicit ReadingSink(const QString& fields, ResponseBuffers* buffers = nullptr);

    void startBody(const QByteArray& contentType, qint64 expectedBytes) override;
    void feed(QByteArrayView bytes) override;

    // The first failure of the reading, if any; without one reader() holds the whole body.
    const std::optional<Failure>& failure() const { return m_failure; }
    ResponseReader& reader() { return m_reader; }

private:
    ResponseReader m_reader;
    std::optional<Failure> m_failure;
};

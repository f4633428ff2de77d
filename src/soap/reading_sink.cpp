/*
 * Runs each reader call through failureOf and keeps the result; once that holds a failure, later
 * calls do nothing, so it is never overwritten.
 */
#include "reading_sink.h"

ReadingSink::ReadingSink(const QString& fields, ResponseBuffers* buffers)
    : m_reader(fields, buffers)
{
}

void ReadingSink::startBody(const QByteArray& contentType, qint64 expectedBytes)
{
    if (!m_failure) {
        m_failure = failureOf([&] { m_reader.startBody(contentType, expectedBytes); });
    }
}

void ReadingSink::feed(QByteArrayView bytes)
{
    if (!m_failure) {
        m_failure = failureOf([&] { m_reader.feed(bytes); });
    }
}

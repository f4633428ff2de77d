#include "response_reader.h"

#include "extraction.h"

ResponseReader::ResponseReader(const QString& fields, ResponseBuffers* buffers)
    : m_fields(fields), m_buffers(buffers),
      m_tags(fields.isEmpty() ? QStringList() : fields.split(u','))
{
    startBody({});
}

ResponseReader::~ResponseReader() = default;

void ResponseReader::startBody(const QByteArray& contentType, qint64 expectedBytes)
{
    m_decoder.emplace(contentType, expectedBytes, m_buffers);
    m_scan = m_tags.isEmpty() ? nullptr : std::make_unique<ElementScan>(m_tags);
    m_text.clear();
    m_taken = false;
}

void ResponseReader::feed(QByteArrayView bytes)
{
    // A piece is up to libcurl's receive buffer: decoded and searched a slice at a time, the
    // bytes of each slice are searched while they are still in the processor's cache.
    constexpr qsizetype slice = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += slice) {
        m_decoder->feed(bytes.sliced(at, qMin(slice, bytes.size() - at)));
        if (m_scan) {
            m_scan->advance(m_decoder->textSoFar(), m_decoder->lastOneUnitPerByte());
        }
    }
}

QString ResponseReader::takeText()
{
    m_text = m_decoder->finish();
    m_taken = true;
    return m_text;
}

QString ResponseReader::result()
{
    if (!m_taken) {
        takeText();
    }
    // As Extraction::resultOf: the joined fields, or when that is empty the fallback cut.
    if (m_scan) {
        QString joined = m_scan->joined(m_text);
        if (!joined.isEmpty()) {
            return joined;
        }
    }
    return Extraction::fallbackCut(m_text);
}

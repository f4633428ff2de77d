#include "response_decoder.h"

#include "ascii_widening.h"
#include "resident_pages.h"
#include "response_buffers.h"
#include "response_decoding.h"

#include <optional>
#include <utility>

namespace {

// What decodeResponse looks at to choose the charset lies in the first kilobyte: the
// byte-order mark and the XML declaration.
constexpr qsizetype choosingBytes = 1024;

// The charset decodeResponse takes for a name, when Qt reads it itself.
std::optional<QStringConverter::Encoding> builtInEncoding(const QByteArray& name)
{
    return QStringConverter::encodingForName(name.constData());
}

// How many bytes a UTF-8 sequence takes that starts with lead (one for a byte that starts
// none: it is an error on its own).
qsizetype sequenceLength(uchar lead)
{
    if (lead >= 0xc2 && lead < 0xe0) {
        return 2;
    }
    if (lead >= 0xe0 && lead < 0xf0) {
        return 3;
    }
    if (lead >= 0xf0 && lead < 0xf5) {
        return 4;
    }
    return 1;
}

} // namespace

ResponseDecoder::ResponseDecoder(QByteArray contentType, qint64 expectedBytes,
                                 ResponseBuffers* buffers)
    : m_contentType(std::move(contentType)), m_expected(qMax<qint64>(expectedBytes, 0)),
      m_buffers(buffers)
{
}

qsizetype ResponseDecoder::wholeUtf8Prefix(QByteArrayView bytes)
{
    // Qt's decoder never takes an ASCII byte or a lead byte into the sequence before it, and
    // an error consumes only the byte that starts it, so characters begin at every such
    // byte. Only the last one can still be waiting for bytes.
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= qMin<qsizetype>(4, size); ++back) {
        const auto unit = uchar(bytes[size - back]);
        if (unit < 0x80) {
            return size;
        }
        if (unit >= 0xc0) {
            return back >= sequenceLength(unit) ? size : size - back;
        }
    }
    return size; // continuation bytes only: the sequence they belong to has ended
}

void ResponseDecoder::decide()
{
    m_mode = Mode::Whole;
    // As decodeResponse chooses: the byte-order mark, the Content-Type's charset, the XML
    // declaration, UTF-8.
    std::optional<QStringConverter::Encoding> encoding;
    if (const auto bom = QStringConverter::encodingForData(m_pending)) {
        encoding = bom;
    } else if (const QByteArray charset = charsetOf(m_contentType); !charset.isEmpty()) {
        encoding = builtInEncoding(charset);
        if (!encoding) {
            return; // ICU's charsets, and names no one knows, are left to decodeResponse
        }
    } else if (const QByteArray declared = xmlDeclarationEncoding(m_pending); !declared.isEmpty()) {
        encoding = builtInEncoding(declared);
        if (!encoding) {
            return;
        }
    } else {
        encoding = QStringConverter::Utf8;
    }
    if (*encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Latin1) {
        return; // the UTF-16 and UTF-32 forms: decoded whole
    }
    m_encoding = *encoding;
    m_mode = Mode::PieceByPiece;
    reserveText();
}

void ResponseDecoder::dropSpare()
{
    if (m_buffers != nullptr) {
        m_buffers->drop();
    }
}

void ResponseDecoder::reserveText()
{
    const qsizetype units = qsizetype(qMin<qint64>(m_expected, qint64(1) << 30)) + 16;
    // The text last replaced in the response box, when it is of the size: its pages are
    // resident already. Reserved exactly, a text of one byte a character keeps its buffer to
    // the end (no squeeze) and is of the size for the next press of the same answer.
    if (m_buffers != nullptr) {
        m_text = m_buffers->take(units);
    }
    if (m_text.capacity() < units) {
        m_text.reserve(units);
        m_freshPages = true;
    }
    m_text.resize(units);
}

void ResponseDecoder::decodeStretch(QByteArrayView bytes)
{
    // Each stretch is decoded on its own, as if it were the whole body, which it may be: ending
    // after a whole character, it gives what the whole body gives there. Only the first may
    // start with a byte-order mark to skip.
    const QStringConverter::Flags flags =
        m_started ? QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom
                  : QStringConverter::Flags(QStringConverter::Flag::Stateless);
    QStringDecoder decoder(m_encoding, flags);
    const qsizetype room = decoder.requiredSpace(bytes.size());
    if (m_written + room > m_text.size()) {
        m_text.resize(qMax(m_written + room, m_text.size() + m_text.size() / 2));
    }
    QChar* const end = decoder.appendToBuffer(m_text.data() + m_written, bytes);
    m_written = end - m_text.constData();
    m_started = true;
}

void ResponseDecoder::decodePiece(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    // Room for the whole piece once: no sequence gives more units than it has bytes.
    if (m_written + bytes.size() + 4 > m_text.size()) {
        m_text.resize(qMax(m_written + bytes.size() + 4, m_text.size() + m_text.size() / 2));
    }
    // Fresh pages are faulted in a few megabytes ahead of the units written, not as they are
    // written; never for more than has come (a Content-Length may be far from the truth).
    if (m_freshPages && m_written + bytes.size() > m_resident) {
        constexpr qsizetype ahead = qsizetype(2) << 20;
        const qsizetype to = m_written + qMax(bytes.size(), ahead);
        makeResident(m_text, m_resident, to);
        m_resident = to;
    }
    // Runs of ASCII are widened as they stand; what lies between goes to Qt's decoder a stretch
    // at a time, each ending after a whole character (a run ends before one).
    constexpr qsizetype stretchBytes = 4096;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype widened =
            widenAscii(bytes.sliced(at), reinterpret_cast<char16_t*>(m_text.data()) + m_written);
        if (widened > 0) {
            m_written += widened;
            at += widened;
            m_started = true;
            continue;
        }
        const QByteArrayView rest = bytes.sliced(at);
        QByteArrayView stretch = rest.first(qMin(rest.size(), stretchBytes));
        if (stretch.size() < rest.size() && m_encoding == QStringConverter::Utf8) {
            stretch = stretch.first(wholeUtf8Prefix(stretch));
        }
        decodeStretch(stretch);
        at += stretch.size();
    }
}

void ResponseDecoder::feed(QByteArrayView bytes)
{
    m_same = {};
    if (m_mode == Mode::Undecided) {
        if (m_pending.isEmpty() && m_expected > 0) {
            m_pending.reserve(qsizetype(qMin<qint64>(m_expected, choosingBytes)));
        }
        m_pending.append(bytes);
        if (m_pending.size() < choosingBytes) {
            return;
        }
        decide();
        if (m_mode == Mode::Whole) {
            dropSpare();
            m_pending.reserve(qsizetype(qMin<qint64>(m_expected, qint64(1) << 30)));
            return;
        }
        const QByteArray first = std::exchange(m_pending, QByteArray());
        decodeWhatEnds(first);
        m_same = {}; // its bytes go with it
        return;
    }
    if (m_mode == Mode::Whole) {
        m_pending.append(bytes);
        return;
    }
    decodeWhatEnds(bytes);
}

void ResponseDecoder::decodeWhatEnds(QByteArrayView bytes)
{
    if (m_encoding == QStringConverter::Latin1) {
        m_same = {m_written, bytes};
        decodePiece(bytes); // a character a byte
        return;
    }
    if (!m_pending.isEmpty()) {
        // A character cut off at the end of the last piece: its lead byte and what came of it.
        // It ends when it is whole or at the first byte that cannot continue it.
        const qsizetype length = sequenceLength(uchar(m_pending.front()));
        qsizetype take = 0;
        while (m_pending.size() + take < length && take < bytes.size() &&
               (uchar(bytes[take]) & 0xc0) == 0x80) {
            ++take;
        }
        m_pending.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (bytes.isEmpty() && m_pending.size() < length) {
            return; // still cut off
        }
        decodePiece(m_pending);
        m_pending.clear();
    }
    const qsizetype whole = wholeUtf8Prefix(bytes);
    const qsizetype start = m_written;
    decodePiece(bytes.first(whole));
    // No sequence gives more units than it has bytes: as many units as bytes, each byte gave
    // one, ASCII its own.
    if (m_written - start == whole) {
        m_same = {start, bytes.first(whole)};
    }
    m_pending = bytes.sliced(whole).toByteArray();
}

QString ResponseDecoder::finish()
{
    if (m_mode == Mode::Undecided) {
        decide();
    }
    if (m_mode == Mode::Whole) {
        dropSpare();
        QString text = decodeResponse(m_pending, m_contentType);
        m_pending = QByteArray();
        return text;
    }
    decodePiece(m_pending);
    m_pending = QByteArray();
    m_text.truncate(m_written);
    // Far fewer characters than bytes (text in another script than Latin): give back the room.
    if (m_text.capacity() - m_text.size() > m_text.size() / 8 + 64) {
        m_text.squeeze();
    }
    m_written = 0;
    return std::move(m_text);
}

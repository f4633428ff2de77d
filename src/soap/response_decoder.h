#pragma once

#include "tag_scan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

class ResponseBuffers;

// The response body decoded while it arrives, a piece at a time: the text at the end is
// decodeResponse(body, contentType) of all the pieces together, wherever their edges fall.
// Once the first kilobyte has come (or the whole body, if shorter) the charset is known, as
// decodeResponse chooses it; a UTF-8 or Latin-1 body is then decoded piece by piece, a body in
// another charset is kept and decoded whole at the end.
class ResponseDecoder {
public:
    // expectedBytes, when known (Content-Length), lets the text be reserved once; buffers, when
    // given, may lend the buffer of an earlier text for it.
    explicit ResponseDecoder(QByteArray contentType, qint64 expectedBytes = 0,
                             ResponseBuffers* buffers = nullptr);

    void feed(QByteArrayView bytes);
    // The text decoded so far: always the start of the text that finish() gives.
    QStringView textSoFar() const { return QStringView(m_text.constData(), m_written); }
    // The bytes of the last piece that were decoded one code unit a byte, and where the text
    // holds their units; empty when none were. Good until the next feed().
    OneUnitPerByte lastOneUnitPerByte() const { return m_same; }
    // The whole text; call once, after the last piece.
    QString finish();

    // The length of the longest start of bytes after which UTF-8 decoding goes on in the same
    // way whatever bytes follow: it ends after a whole character, or before a character that
    // is still cut off.
    static qsizetype wholeUtf8Prefix(QByteArrayView bytes);

private:
    enum class Mode { Undecided, PieceByPiece, Whole };

    void decide();
    // Room for the whole text as Content-Length announces it.
    void reserveText();
    // No text of this body goes into the spare: it is let go.
    void dropSpare();
    void decodeWhatEnds(QByteArrayView bytes);
    void decodePiece(QByteArrayView bytes);
    void decodeStretch(QByteArrayView bytes);

    QByteArray m_contentType;
    qint64 m_expected = 0;
    ResponseBuffers* m_buffers;
    Mode m_mode = Mode::Undecided;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_started = false; // a piece has been decoded: a later U+FEFF is a character
    QByteArray m_pending;   // bytes not decoded yet
    QString m_text;         // m_written units decoded, then room for more
    qsizetype m_written = 0;
    bool m_freshPages = false; // the text's buffer was allocated for it, not lent
    qsizetype m_resident = 0;  // the units of it faulted in ahead
    OneUnitPerByte m_same;
};

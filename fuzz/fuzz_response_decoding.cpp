// Response decoding with any bytes and any Content-Type (charset names included).
#include "fuzz_text.h"

#include <soap/response_decoder.h>
#include <soap/response_decoding.h>

#include <QHash>
#include <QList>
#include <QStringDecoder>

#include <support/icu_round_trip.h>
#include <unicode/ucnv.h>

namespace {

bool hasByteOrderMark(const QByteArray& body)
{
    return QStringConverter::encodingForData(body).has_value();
}

// Every charset ICU has, one an input (chosen by the Content-Type), by the header and by the
// XML declaration: nothing crashes, the same bytes read the same each time, and a text ICU writes
// there is read back as it was.
void everyIcuCharset(const QByteArray& contentType, const QByteArray& body)
{
    const size_t count = size_t(ucnv_countAvailable());
    const QByteArray name = ucnv_getAvailableName(int32_t(qHash(contentType) % count));
    const QByteArray header = "text/xml; charset=" + name;
    FUZZ_CHECK(decodeResponse(body, header) == decodeResponse(body, header));
    for (qsizetype cut = 1; cut <= qMin<qsizetype>(body.size(), 4); ++cut) {
        const QByteArray shorter = body.chopped(cut);
        FUZZ_CHECK(decodeResponse(shorter, header) == decodeResponse(shorter, header));
    }
    const QByteArray declared = "<?xml version=\"1.0\" encoding=\"" + name + "\"?>" + body;
    FUZZ_CHECK(decodeResponse(declared, "text/xml") == decodeResponse(declared, header));

    const QString valid = QString::fromUtf8(body);
    if (!valid.contains(QChar::ReplacementCharacter)) {
        const QByteArray encoded = encodedByIcu(name.constData(), valid);
        if (!encoded.isEmpty() && !hasByteOrderMark(encoded)) {
            FUZZ_CHECK(decodeResponse(encoded, header) == valid);
        }
    }
}

// The body given to the decoder that reads it as it arrives, in pieces cut where seed says, with
// and without its length: the text decodeResponse gives for it whole, and each text so far the
// start of it.
void inPieces(const QByteArray& body, const QByteArray& contentType, size_t seed)
{
    const QString whole = decodeResponse(body, contentType);
    for (const qint64 expected : {qint64(0), qint64(body.size())}) {
        ResponseDecoder decoder(contentType, expected);
        qsizetype at = 0;
        for (const qsizetype piece : pieceSizes(body.size(), seed)) {
            decoder.feed(QByteArrayView(body).sliced(at, qMin(piece, body.size() - at)));
            at += qMin(piece, body.size() - at);
            FUZZ_CHECK(QStringView(whole).startsWith(decoder.textSoFar()));
        }
        FUZZ_CHECK(decoder.finish() == whole);
        seed = seed * 31 + 7;
    }
}

// The body in pieces, as it stands and long enough that the pieces are decoded as they come
// (the charset is settled on its first kilobyte), by the Content-Type and by a few charsets.
void everyWayInPieces(const QByteArray& contentType, const QByteArray& body)
{
    const size_t seed = qHash(body) ^ qHash(contentType);
    QByteArray longer = body;
    while (!body.isEmpty() && longer.size() < 1100) {
        longer += body;
    }
    for (const QByteArray& bytes : {body, longer}) {
        inPieces(bytes, contentType, seed);
        for (const char* header : {"text/xml", "text/xml; charset=utf-8",
                                   "text/xml; charset=ISO-8859-1", "text/xml; charset=UTF-16"}) {
            inPieces(bytes, header, seed);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QByteArray contentType = nextPart(input);
    const QByteArray body = lastPart(input);

    const QByteArray charset = charsetOf(contentType);
    FUZZ_CHECK(contentType.contains(charset));
    FUZZ_CHECK(!charset.contains(';'));
    FUZZ_CHECK(charset == charset.trimmed() || charset.isEmpty() ||
               !QByteArrayView(" \t\r\n").contains(charset.front()));

    const QByteArray declared = xmlDeclarationEncoding(body);
    FUZZ_CHECK(body.first(qMin<qsizetype>(body.size(), 1024)).contains(declared));
    FUZZ_CHECK(declared.isEmpty() || body.contains(declared + '"') ||
               body.contains(declared + '\''));

    everyIcuCharset(contentType, body);

    const QString text = decodeResponse(body, contentType);
    FUZZ_CHECK(text == decodeResponse(body, contentType));
    everyWayInPieces(contentType, body);

    // Nothing is lost silently: bytes beyond a byte-order mark always give some text.
    if (!hasByteOrderMark(body) && !body.isEmpty()) {
        FUZZ_CHECK(!text.isEmpty());
    }

    // Read as UTF-8 (no byte-order mark, no usable charset, no declaration): valid bytes come
    // back unchanged and invalid ones leave a replacement character.
    const QString plain = decodeResponse(body, "text/xml");
    if (!hasByteOrderMark(body) && declared.isEmpty()) {
        QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString reference = strict.decode(body);
        FUZZ_CHECK(plain == reference);
        if (!reference.contains(QChar::ReplacementCharacter)) {
            FUZZ_CHECK(plain.toUtf8() == body);
        }
    }

    // Legacy charsets (ASCII-compatible ones): bytes they cannot read, also a character cut off
    // at the end, become U+FFFD, not nothing and not U+001A.
    if (!hasByteOrderMark(body) && !body.isEmpty()) {
        for (const char* name :
             {"Shift_JIS", "windows-1252", "KOI8-R", "EUC-JP", "GB18030", "Big5"}) {
            const QString legacy = decodeResponse(body, QByteArray("text/xml; charset=") + name);
            FUZZ_CHECK(!legacy.isEmpty());
            // (Shift_JIS as ICU has it maps the byte 7F to U+001A.)
            FUZZ_CHECK(!legacy.contains(QChar(0x1a)) || body.contains('\x1a') ||
                       body.contains('\x7f'));
        }
    }

    // The UTF forms by name: one character a whole unit, and one U+FFFD for a cut-off last unit.
    if (!hasByteOrderMark(body)) {
        const qsizetype units16 = body.size() / 2 + body.size() % 2;
        FUZZ_CHECK(decodeResponse(body, "text/xml; charset=UTF-16LE").size() == units16);
        const qsizetype units32 = body.size() / 4 + (body.size() % 4 != 0 ? 1 : 0);
        const QString utf32 = decodeResponse(body, "text/xml; charset=utf-32le");
        FUZZ_CHECK(utf32.toUcs4().size() == units32);
        for (qsizetype i = 0; i < utf32.size(); ++i) {
            if (utf32[i].isHighSurrogate()) {
                FUZZ_CHECK(i + 1 < utf32.size() && utf32[i + 1].isLowSurrogate());
                ++i;
            } else {
                FUZZ_CHECK(!utf32[i].isLowSurrogate());
            }
        }
    }

    // One byte a character in ISO-8859-1.
    if (!hasByteOrderMark(body)) {
        FUZZ_CHECK(decodeResponse(body, "text/xml; charset=ISO-8859-1").size() == body.size());
    }
    return 0;
}

#include "response_decoding.h"

#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <iterator>
#include <memory>
#include <optional>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {

// The body is decoded in one piece, so the decoder keeps no state: an incomplete sequence at
// the end becomes U+FFFD instead of waiting, unseen, for bytes that never come.
constexpr QStringConverter::Flags wholeBody = QStringConverter::Flag::Stateless;

bool isUtf32(QStringConverter::Encoding encoding)
{
    return encoding == QStringConverter::Utf32 || encoding == QStringConverter::Utf32LE ||
           encoding == QStringConverter::Utf32BE;
}

// UTF-32, read here: Qt's decoder turns a unit beyond U+10FFFF into two wrong characters and
// lets surrogate code points through. A leading byte-order mark is skipped; without one, "UTF-32"
// is read in the machine's byte order, as Qt reads it.
QString decodeUtf32(QStringConverter::Encoding encoding, QByteArrayView body)
{
    bool bigEndian =
        encoding == QStringConverter::Utf32BE ||
        (encoding == QStringConverter::Utf32 && QSysInfo::ByteOrder == QSysInfo::BigEndian);
    if (encoding == QStringConverter::Utf32 && body.size() >= 4) {
        if (body.startsWith(QByteArrayView("\xff\xfe\0\0", 4))) {
            bigEndian = false;
        } else if (body.startsWith(QByteArrayView("\0\0\xfe\xff", 4))) {
            bigEndian = true;
        }
    }
    QString text;
    text.reserve(body.size() / 4 + 1);
    for (qsizetype at = 0; at + 4 <= body.size(); at += 4) {
        const auto* bytes = reinterpret_cast<const uchar*>(body.data() + at);
        const char32_t unit =
            bigEndian ? qFromBigEndian<quint32>(bytes) : qFromLittleEndian<quint32>(bytes);
        if (at == 0 && unit == 0xfeff) {
            continue;
        }
        if (unit > 0x10ffff || (unit >= 0xd800 && unit <= 0xdfff)) {
            text += QChar::ReplacementCharacter;
        } else {
            text += QChar::fromUcs4(unit);
        }
    }
    if (body.size() % 4 != 0) {
        text += QChar::ReplacementCharacter; // a last unit cut off
    }
    return text;
}

// Qt's own decoders (UTF-8, UTF-16 and Latin-1). Its UTF-16 decoder drops an incomplete last
// unit when that is all there is, so whole units go to it and the rest is marked here.
QString decodeBuiltIn(QStringConverter::Encoding encoding, QByteArrayView body)
{
    if (isUtf32(encoding)) {
        return decodeUtf32(encoding, body);
    }
    const bool utf16 = encoding == QStringConverter::Utf16 ||
                       encoding == QStringConverter::Utf16LE ||
                       encoding == QStringConverter::Utf16BE;
    const qsizetype rest = utf16 ? body.size() % 2 : 0;
    QString text = QStringDecoder(encoding, wholeBody).decode(body.chopped(rest));
    if (rest != 0) {
        text += QChar::ReplacementCharacter;
    }
    return text;
}

// Every byte sequence that is malformed, unassigned or cut off at the end becomes U+FFFD. (Left
// to itself ICU writes U+001A for many legacy charsets, which reads like a control character.)
void toReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
        *error = U_ZERO_ERROR;
        const UChar replacement = 0xFFFD;
        ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
    }
}

struct ConverterDeleter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

using Converter = std::unique_ptr<UConverter, ConverterDeleter>;

Converter openConverter(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error) || !converter) {
        return nullptr;
    }
    ucnv_setToUCallBack(converter.get(), toReplacementCharacter, nullptr, nullptr, nullptr, &error);
    return converter;
}

// Appends what converter makes of bytes to text; false when ICU fails.
bool convertInto(UConverter* converter, QByteArrayView bytes, bool flush, QString& text,
                 qsizetype& written)
{
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        if (text.size() - written < 16) {
            text.resize(qMax<qsizetype>(text.size() * 2, 64));
        }
        UChar* const begin = reinterpret_cast<UChar*>(text.data()) + written;
        UChar* target = begin;
        ucnv_toUnicode(converter, &target, reinterpret_cast<UChar*>(text.data()) + text.size(),
                       &source, sourceEnd, nullptr, UBool(flush ? 1 : 0), &error);
        written += target - begin;
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(text.size() * 2);
            continue;
        }
        return !U_FAILURE(error);
    }
}

// Gives bytes to converter and throws away what it makes: only the state it is left in counts.
bool feed(UConverter* converter, QByteArrayView bytes)
{
    UChar scratch[512];
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        UChar* target = scratch;
        ucnv_toUnicode(converter, &target, scratch + std::size(scratch), &source, sourceEnd,
                       nullptr, UBool(0), &error);
        if (error != U_BUFFER_OVERFLOW_ERROR) {
            return !U_FAILURE(error);
        }
    }
}

// What a converter makes of a probe and its end.
QString probe(UConverter* converter)
{
    QString text;
    qsizetype written = 0;
    convertInto(converter, "aa", true, text, written);
    text.truncate(written);
    return text;
}

// How many bytes at the end a character decodes from at most (plus the shifts around it).
constexpr qsizetype tailBytes = 64;

// The other charsets, through ICU directly: Qt's way to them never flushes the converter, so
// a character cut off at the end of the body would vanish without a trace. Bytes at the end
// that made no character are also marked when they leave the converter in another state than a
// fresh one (a UTF-7 "+", an HZ "~{", an SCSU switch with nothing after it): the text was cut off
// there.
std::optional<QString> decodeWithIcu(const QByteArray& name, QByteArrayView body)
{
    const Converter converter = openConverter(name.constData());
    if (!converter) {
        return std::nullopt;
    }
    QString text(body.size() + 16, Qt::Uninitialized);
    qsizetype written = 0;
    const qsizetype tail = qMin(body.size(), tailBytes);
    if (!convertInto(converter.get(), body.chopped(tail), false, text, written)) {
        return std::nullopt;
    }
    // The tail a byte at a time, noting the last byte that made a character.
    qsizetype lastMade = body.size() - tail;
    for (qsizetype at = body.size() - tail; at < body.size(); ++at) {
        const qsizetype before = written;
        if (!convertInto(converter.get(), body.sliced(at, 1), false, text, written)) {
            return std::nullopt;
        }
        if (written > before) {
            lastMade = at + 1;
        }
    }
    const qsizetype beforeFlush = written;
    if (!convertInto(converter.get(), {}, true, text, written)) {
        return std::nullopt;
    }
    if (written == beforeFlush && lastMade < body.size()) {
        // The state the body left, got again from a converter opened afresh: ICU cannot clone
        // every converter (a compound-text clone shares its parts, and closing both crashes).
        const Converter replayed = openConverter(name.constData());
        const Converter fresh = openConverter(name.constData());
        if (!replayed || !feed(replayed.get(), body)) {
            return std::nullopt;
        }
        if (fresh && probe(replayed.get()) != probe(fresh.get())) {
            if (text.size() <= written) {
                text.resize(written + 1);
            }
            text[written++] = QChar::ReplacementCharacter;
        }
    }
    text.truncate(written);
    return text;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isSpace(text.back())) {
        text.chop(1);
    }
    return text;
}

std::optional<QString> decodeWith(QByteArrayView name, QByteArrayView body)
{
    if (name.isEmpty()) {
        return std::nullopt; // no name here: try the next source of the encoding
    }
    const QByteArray terminated = name.toByteArray();
    if (const auto encoding = QStringConverter::encodingForName(terminated.constData())) {
        return decodeBuiltIn(*encoding, body);
    }
    return decodeWithIcu(terminated, body); // nullopt for an unknown name
}

} // namespace

QByteArray charsetOf(QByteArrayView contentType)
{
    // Parameters follow the media type, each after a ';'.
    qsizetype start = contentType.indexOf(';');
    while (start >= 0) {
        const qsizetype next = contentType.indexOf(';', start + 1);
        const QByteArrayView parameter = trimmed(
            contentType.sliced(start + 1, (next < 0 ? contentType.size() : next) - start - 1));
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 &&
            trimmed(parameter.first(equals)).compare("charset", Qt::CaseInsensitive) == 0) {
            QByteArrayView value = trimmed(parameter.sliced(equals + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.sliced(1, value.size() - 2);
            }
            return trimmed(value).toByteArray();
        }
        start = next;
    }
    return {};
}

QByteArray xmlDeclarationEncoding(QByteArrayView body)
{
    if (!body.startsWith("<?xml")) {
        return {};
    }
    const qsizetype end = body.first(qMin<qsizetype>(body.size(), 1024)).indexOf("?>");
    if (end < 0) {
        return {};
    }
    const QByteArrayView declaration = body.first(end);
    const qsizetype key = declaration.indexOf("encoding");
    if (key < 0) {
        return {};
    }
    qsizetype i = key + 8;
    while (i < declaration.size() && isSpace(declaration[i])) {
        ++i;
    }
    if (i >= declaration.size() || declaration[i] != '=') {
        return {};
    }
    ++i;
    while (i < declaration.size() && isSpace(declaration[i])) {
        ++i;
    }
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
        return {};
    }
    const char quote = declaration[i];
    const qsizetype close = declaration.indexOf(quote, i + 1);
    if (close < 0) {
        return {};
    }
    return declaration.sliced(i + 1, close - i - 1).toByteArray();
}

QString decodeResponse(QByteArrayView body, QByteArrayView contentType)
{
    if (const auto bom = QStringConverter::encodingForData(body)) {
        return decodeBuiltIn(*bom, body);
    }
    if (auto text = decodeWith(charsetOf(contentType), body)) {
        return *std::move(text);
    }
    if (auto text = decodeWith(xmlDeclarationEncoding(body), body)) {
        return *std::move(text);
    }
    return decodeBuiltIn(QStringConverter::Utf8, body);
}

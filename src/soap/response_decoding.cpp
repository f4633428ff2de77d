#include "response_decoding.h"

#include <QStringDecoder>
#include <memory>
#include <optional>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {

// The body is decoded in one piece, so the decoder keeps no state: an incomplete sequence at
// the end becomes U+FFFD instead of waiting, unseen, for bytes that never come.
constexpr QStringConverter::Flags wholeBody = QStringConverter::Flag::Stateless;

// The bytes of one code unit of an encoding of Qt's own.
qsizetype unitSize(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

// Qt's own decoders (the UTF forms and Latin-1). Its UTF-16 and UTF-32 decoders do not reliably
// mark an incomplete last unit (they drop one that is all there is), so whole units go to them
// and the rest is marked here.
QString decodeBuiltIn(QStringConverter::Encoding encoding, QByteArrayView body)
{
    const qsizetype rest = body.size() % unitSize(encoding);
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

// The other charsets, through ICU directly: Qt's way to them never flushes the converter, so
// a character cut off at the end of the body would vanish without a trace.
std::optional<QString> decodeWithIcu(const QByteArray& name, QByteArrayView body)
{
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterDeleter> converter(ucnv_open(name.constData(), &error));
    if (U_FAILURE(error) || !converter) {
        return std::nullopt;
    }
    ucnv_setToUCallBack(converter.get(), toReplacementCharacter, nullptr, nullptr, nullptr, &error);
    QString text(body.size() + 16, Qt::Uninitialized);
    const char* source = body.data();
    const char* const sourceEnd = body.data() + body.size();
    qsizetype written = 0;
    for (;;) {
        error = U_ZERO_ERROR;
        UChar* const begin = reinterpret_cast<UChar*>(text.data()) + written;
        UChar* target = begin;
        ucnv_toUnicode(converter.get(), &target,
                       reinterpret_cast<UChar*>(text.data()) + text.size(), &source, sourceEnd,
                       nullptr, true, &error);
        written += target - begin;
        if (error != U_BUFFER_OVERFLOW_ERROR) {
            break;
        }
        text.resize(text.size() * 2);
    }
    if (U_FAILURE(error)) {
        return std::nullopt;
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

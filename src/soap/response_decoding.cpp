#include "response_decoding.h"

#include <QStringDecoder>
#include <optional>

namespace {

// The body is decoded in one go: a sequence cut short at its end becomes U+FFFD instead of
// waiting, unseen, for bytes that never come.
constexpr auto wholeBody = QStringConverter::Flag::Stateless;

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
        return std::nullopt;
    }
    QStringDecoder decoder(name.toByteArray().constData(), wholeBody);
    if (!decoder.isValid()) {
        return std::nullopt; // an unknown name: try the next source of the encoding
    }
    return decoder.decode(body);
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
        return QStringDecoder(*bom, wholeBody).decode(body);
    }
    if (auto text = decodeWith(charsetOf(contentType), body)) {
        return *std::move(text);
    }
    if (auto text = decodeWith(xmlDeclarationEncoding(body), body)) {
        return *std::move(text);
    }
    return QStringDecoder(QStringConverter::Utf8, wholeBody).decode(body);
}

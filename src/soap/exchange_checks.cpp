#include "exchange_checks.h"

#include <QRegularExpression>

#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace {

bool holdsControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void refuseTooLong(const QString& what, qsizetype bytes, qsizetype most)
{
    throw ownFailure(FailureText::TooLong, {what, QString::number(bytes), QString::number(most)});
}

QString seconds(std::chrono::milliseconds bound)
{
    return QString::number(double(bound.count()) / 1000.0);
}

void checkUrl(const QString& url)
{
    if (holdsControlCharacter(url)) {
        throw ownFailure(FailureText::ControlCharacterInUrl);
    }
    refuseLoneSurrogate(url, u"URL"_s);
    // Sent as typed or not at all: a blank around the address is named, never trimmed.
    if (!url.isEmpty() && url.front().isSpace()) {
        throw ownFailure(FailureText::AddressBeginsWithBlank);
    }
    if (!url.isEmpty() && url.back().isSpace()) {
        throw ownFailure(FailureText::AddressEndsWithBlank);
    }
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        throw ownFailure(FailureText::SchemeNotAllowed, {url.left(200)});
    }
    const qsizetype bytes = url.toUtf8().size();
    if (bytes > maxRequestHeadBytes) {
        refuseTooLong(u"URL"_s, bytes, maxRequestHeadBytes);
    }
}

} // namespace

QByteArray headerLine(const QString& name, const QString& value)
{
    return value.isEmpty() ? name.toUtf8() + ';' : name.toUtf8() + ": " + value.toUtf8();
}

void checkRequest(const ExchangeRequest& request)
{
    if (request.method != "GET" && request.method != "POST") {
        throw ownFailure(FailureText::MethodNotMade);
    }
    checkUrl(request.url);
    qsizetype head = request.url.toUtf8().size();
    for (const auto& [name, value] : request.headers) {
        if (holdsControlCharacter(name) || holdsControlCharacter(value)) {
            throw ownFailure(FailureText::ControlCharacterInHeader, {name});
        }
        refuseLoneSurrogate(value, name + u" header"_s);
        const qsizetype line = headerLine(name, value).size();
        if (line > maxRequestHeadBytes) {
            refuseTooLong(name + u" header"_s, line, maxRequestHeadBytes);
        }
        head += line + 2;
    }
    if (head > maxRequestHeadBytes) {
        refuseTooLong(u"URL with the request headers"_s, head, maxRequestHeadBytes);
    }
}

QString withoutPasswords(const QString& text)
{
    // scheme://user:password@ : the user stays, the password goes.
    static const QRegularExpression credentials(
        u"([A-Za-z][A-Za-z0-9+.-]*://[^/?#@:\\s]*:)[^/?#@\\s]*@"_s);
    if (!text.contains(u'@')) {
        return text;
    }
    QString masked = text;
    masked.replace(credentials, u"\\1***@"_s);
    return masked;
}

Failure idleFailure(qint64 received, qint64 sent, qint64 toSend, std::chrono::milliseconds idle)
{
    if (received == 0 && sent < toSend) {
        return ownFailure(FailureText::UploadStalled,
                          {QString::number(sent), QString::number(toSend), seconds(idle)});
    }
    if (received == 0) {
        return ownFailure(FailureText::NothingArrived, {seconds(idle)});
    }
    return ownFailure(FailureText::ResponseDidNotEnd, {QString::number(received), seconds(idle)});
}

TlsRefusal tlsRefusal(int curlResult, bool clientCertificateAsked)
{
    switch (curlResult) {
    case CURLE_PEER_FAILED_VERIFICATION:
        return TlsRefusal::Untrusted;
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return TlsRefusal::KeyChanged;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return clientCertificateAsked ? TlsRefusal::ClientCertificateWanted : TlsRefusal::None;
    default:
        return TlsRefusal::None;
    }
}

#include "exchange_checks.h"

#include <QRegularExpression>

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
    throw Failure{FailureCode::TooLong, u"The %1 is too long to send: %2 bytes (at most %3)"_s.arg(
                                            what, QString::number(bytes), QString::number(most))};
}

QString seconds(std::chrono::milliseconds bound)
{
    return QString::number(double(bound.count()) / 1000.0);
}

void checkUrl(const QString& url)
{
    if (holdsControlCharacter(url)) {
        throw Failure{FailureCode::ControlCharacter,
                      u"The URL holds a line break or another control character"_s};
    }
    refuseLoneSurrogate(url, u"URL"_s);
    // Sent as typed or not at all: a blank around the address is named, never trimmed.
    if (!url.isEmpty() && url.front().isSpace()) {
        throw Failure{FailureCode::BlankAroundAddress, u"The address begins with a blank"_s};
    }
    if (!url.isEmpty() && url.back().isSpace()) {
        throw Failure{FailureCode::BlankAroundAddress, u"The address ends with a blank"_s};
    }
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        throw Failure{FailureCode::SchemeNotAllowed,
                      u"Only http:// and https:// addresses can be opened: "_s + url.left(200)};
    }
    const qsizetype bytes = url.toUtf8().size();
    if (bytes > Exchange::maxHeadBytes) {
        refuseTooLong(u"URL"_s, bytes, Exchange::maxHeadBytes);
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
        throw Failure{FailureCode::Unexpected, u"Only GET and POST requests are made"_s};
    }
    checkUrl(request.url);
    qsizetype head = request.url.toUtf8().size();
    for (const auto& [name, value] : request.headers) {
        if (holdsControlCharacter(name) || holdsControlCharacter(value)) {
            throw Failure{
                FailureCode::ControlCharacter,
                u"The %1 header holds a line break or another control character"_s.arg(name)};
        }
        refuseLoneSurrogate(value, name + u" header"_s);
        const qsizetype line = headerLine(name, value).size();
        if (line > Exchange::maxHeadBytes) {
            refuseTooLong(name + u" header"_s, line, Exchange::maxHeadBytes);
        }
        head += line + 2;
    }
    if (head > Exchange::maxHeadBytes) {
        refuseTooLong(u"URL with the request headers"_s, head, Exchange::maxHeadBytes);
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
        return Failure{FailureCode::IdleBoundReached,
                       u"The upload stalled: the server took %1 of the %2 bytes of the request, "
                       "then nothing for %3 seconds"_s.arg(QString::number(sent),
                                                           QString::number(toSend), seconds(idle))};
    }
    if (received == 0) {
        return Failure{FailureCode::IdleBoundReached,
                       u"Nothing arrived from the server for %1 seconds"_s.arg(seconds(idle))};
    }
    return Failure{FailureCode::IdleBoundReached,
                   u"The response did not end: %1 bytes arrived, then nothing for %2 seconds"_s.arg(
                       QString::number(received), seconds(idle))};
}

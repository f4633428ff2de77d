#include "exchange_status.h"

#include <soap/shown_text.h>

namespace ExchangeStatus {

namespace {

QString durationText(std::chrono::milliseconds elapsed)
{
    return elapsed.count() < 1000 ? u"%1 ms"_s.arg(elapsed.count())
                                  : u"%1 s"_s.arg(double(elapsed.count()) / 1000.0, 0, 'f', 1);
}

// "HTTP/1.1 200 OK" without its protocol: "200 OK", the reason phrase made fit to show; the
// status alone when the line lacks it.
QString statusText(const RequestPath::PressOutcome& outcome)
{
    const QByteArray line = outcome.statusLine.trimmed();
    const qsizetype blank = line.indexOf(' ');
    if (!line.startsWith("HTTP/") || blank < 0) {
        return QString::number(outcome.status);
    }
    return shownText(line.sliced(blank + 1).trimmed());
}

// One line of at most `length` characters.
QString oneLine(QString text, qsizetype length)
{
    text = text.simplified();
    if (text.size() > length) {
        text.truncate(length);
    }
    return text;
}

} // namespace

QString sizeText(qint64 bytes)
{
    if (bytes < 1000) {
        return u"%1 B"_s.arg(bytes);
    }
    if (bytes < 1000 * 1000) {
        return u"%1 KB"_s.arg(double(bytes) / 1e3, 0, 'f', 1);
    }
    return u"%1 MB"_s.arg(double(bytes) / 1e6, 0, 'f', 1);
}

QString receivingText(qint64 bytesReceived)
{
    return u"Receiving · "_s + sizeText(bytesReceived);
}

QString outcomeText(const RequestPath::PressOutcome& outcome, std::chrono::milliseconds sincePress)
{
    const std::optional<SoapFault>& fault = outcome.fault;
    QString text;
    const std::optional<Failure>& failure = outcome.failure;
    if (!outcome.exchanged || (failure && failure->notSent)) {
        text = u"Not sent"_s;
    } else if (failure && failure->code == FailureCode::Cancelled) {
        text = u"Cancelled after %1 s"_s.arg(double(sincePress.count()) / 1000.0, 0, 'f', 1);
    } else if (outcome.status == 0) {
        text = u"No response · "_s + (failure ? oneLine(failure->description, 500) : QString());
    } else {
        text = statusText(outcome) + u" · "_s + sizeText(outcome.bodyBytes) + u" · "_s +
               durationText(sincePress);
        // A failure after the head (too large, too slow), unless it is the status itself.
        if (failure && failure->code != outcome.status) {
            text += u" · "_s + oneLine(failure->description, 500);
        }
        if (fault) {
            text += u" · "_s + oneLine(fault->code, faultStringLength) + u": "_s +
                    oneLine(fault->string, faultStringLength);
        }
        // 415: the envelope's media type, which the SOAP version decides, was refused.
        if (outcome.status == 415 && outcome.soapVersion != SoapVersion::None) {
            text += outcome.soapVersion == SoapVersion::Soap12
                        ? u" · the service may want SOAP 1.1"_s
                        : u" · the service may want SOAP 1.2"_s;
        }
    }
    if (!outcome.responseShown) {
        text += earlierAnswer;
    }
    return text;
}

} // namespace ExchangeStatus

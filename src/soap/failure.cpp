#include "failure.h"

#include <QStringView>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

struct OwnText {
    FailureText text;
    FailureCode::Own code;
    const char16_t* words;
};

// clang-format off
constexpr OwnText ownTexts[] = {
    {FailureText::RequestNotWellFormed, FailureCode::RequestNotWellFormed,
     u"The XML Request is not well-formed XML: %1 (line %2, column %3)"},
    {FailureText::RequestPastParserLimit, FailureCode::RequestNotWellFormed,
     u"The XML Request has a document type declaration (<!DOCTYPE), so the XML parser's size "
     u"limits apply to it, and it passes one: %1 (line %2, column %3)"},
    {FailureText::ConnectBoundReached, FailureCode::ConnectBoundReached,
     u"No connection to the server within %1 seconds"},
    {FailureText::NothingArrived, FailureCode::IdleBoundReached,
     u"Nothing arrived from the server for %1 seconds"},
    {FailureText::ResponseDidNotEnd, FailureCode::IdleBoundReached,
     u"The response did not end: %1 bytes arrived, then nothing for %2 seconds"},
    {FailureText::UploadStalled, FailureCode::IdleBoundReached,
     u"The upload stalled: the server took %1 of the %2 bytes of the request, then nothing for "
     u"%3 seconds"},
    {FailureText::ResponseTooLarge, FailureCode::ResponseTooLarge,
     u"The response is larger than %1 MiB"},
    {FailureText::ControlCharacterInUrl, FailureCode::ControlCharacter,
     u"The URL holds a line break or another control character"},
    {FailureText::ControlCharacterInHeader, FailureCode::ControlCharacter,
     u"The %1 header holds a line break or another control character"},
    {FailureText::SchemeNotAllowed, FailureCode::SchemeNotAllowed,
     u"Only http:// and https:// addresses can be opened: %1"},
    {FailureText::SchemeNotAllowedOnRedirect, FailureCode::SchemeNotAllowed,
     u"Only http:// and https:// addresses can be opened, also on redirects: %1"},
    {FailureText::OutOfMemory, FailureCode::OutOfMemory, u"Out of memory"},
    {FailureText::CurlNotLoaded, FailureCode::CurlNotLoaded, u"libcurl could not be loaded: %1"},
    {FailureText::RequestTooLarge, FailureCode::RequestTooLarge,
     u"The filled XML Request would be larger than %1 MiB: at least %2 characters"},
    {FailureText::LoneSurrogate, FailureCode::LoneSurrogate,
     u"The %1 holds a lone surrogate (U+%2) at position %3, which UTF-8 cannot carry"},
    {FailureText::Cancelled, FailureCode::Cancelled, u"The exchange was cancelled"},
    {FailureText::TooLong, FailureCode::TooLong,
     u"The %1 is too long to send: %2 bytes (at most %3)"},
    {FailureText::NotHttp1, FailureCode::NotHttp1,
     u"The server's answer is not HTTP/1.x: it has no status line (%1)"},
    {FailureText::TransferFailed, FailureCode::TransferFailed, u"The transfer failed (%1): %2"},
    {FailureText::TransferEndedWithoutResult, FailureCode::TransferFailed,
     u"The transfer ended without a result"},
    {FailureText::Unexpected, FailureCode::Unexpected, u"%1"},
    {FailureText::MethodNotMade, FailureCode::Unexpected, u"Only GET and POST requests are made"},
    {FailureText::TrailersTooLarge, FailureCode::HeadTooLarge,
     u"The trailer lines after the chunked body are larger than %1 KiB, the most a response's "
     u"header lines may take"},
    {FailureText::HeaderLineTooLong, FailureCode::HeadTooLarge,
     u"A header line of the response is longer than %1 KiB"},
    {FailureText::TrailerLineTooLong, FailureCode::HeadTooLarge,
     u"A trailer line after the chunked body is too long"},
    {FailureText::AddressBeginsWithBlank, FailureCode::BlankAroundAddress,
     u"The address begins with a blank"},
    {FailureText::AddressEndsWithBlank, FailureCode::BlankAroundAddress,
     u"The address ends with a blank"},
    {FailureText::ContentLengthUnreadable, FailureCode::ContentLengthUnreadable,
     u"The Content-Length of the response cannot be read"},
    {FailureText::NoKerberosTicket, FailureCode::NoKerberosTicket,
     u"No Kerberos ticket for %1: run kinit, or choose another method"},
    {FailureText::NoKerberosTicketForAddress, FailureCode::NoKerberosTicket,
     u"No Kerberos ticket for %1: Kerberos needs the host's name, not its address"},
};
// clang-format on

constexpr bool inOrder()
{
    for (size_t i = 0; i < std::size(ownTexts); ++i) {
        if (ownTexts[i].text != FailureText(i)) {
            return false;
        }
    }
    return std::size(ownTexts) == size_t(FailureText::NoKerberosTicketForAddress) + 1;
}
static_assert(inOrder(), "one row per FailureText, in its order");

} // namespace

Failure ownFailure(FailureText text, const QStringList& arguments)
{
    const OwnText& own = ownTexts[size_t(text)];
    const QStringView words(own.words);
    QString description;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == u'%' && i + 1 < words.size() && words[i + 1].isDigit()) {
            description += arguments.value(words[i + 1].digitValue() - 1);
            ++i;
        } else {
            description += words[i];
        }
    }
    return Failure{own.code, description};
}

QString errorText(const Failure& failure)
{
    return u"Error: "_s + QString::number(failure.code) + u" - "_s + failure.description;
}

Failure outOfMemory()
{
    return ownFailure(FailureText::OutOfMemory);
}

Failure unexpectedFailure(const std::exception& exception)
{
    return ownFailure(FailureText::Unexpected, {QString::fromLocal8Bit(exception.what())});
}

void refuseLoneSurrogate(QStringView text, const QString& field)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) {
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        throw ownFailure(
            FailureText::LoneSurrogate,
            {field, QString::number(c.unicode(), 16).toUpper(), QString::number(i + 1)});
    }
}

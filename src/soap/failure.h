#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <new>
#include <optional>

// A TLS handshake that the user may let through: by trusting the server's certificate, or by
// choosing a client certificate.
enum class TlsRefusal {
    None,
    Untrusted,               // the server's chain failed verification
    KeyChanged,              // another key than the one trusted for this place
    ClientCertificateWanted, // the server ended the handshake for want of a client certificate
};

// A failure during the exchange. PostWebservice turns every one into the error text
// "Error: <code> - <description>".
struct Failure {
    int code;
    QString description;
    // Refused before anything was sent: the request could not go out as it stands.
    bool notSent = false;
    TlsRefusal tls = TlsRefusal::None;
    long verifyResult = 0; // OpenSSL's verification result, when Untrusted
};

// The numbers a Failure carries: libcurl's codes (all below 100), the status of an error
// response with an empty body (400 to 599), and the program's own, from 1001 on, named here.
namespace FailureCode {
enum Own : int {
    RequestNotWellFormed = 1001,
    ConnectBoundReached = 1002,
    IdleBoundReached = 1003,
    ResponseTooLarge = 1004,
    ControlCharacter = 1005,
    SchemeNotAllowed = 1006,
    OutOfMemory = 1007,
    CurlNotLoaded = 1008,
    RequestTooLarge = 1009,
    LoneSurrogate = 1010,
    Cancelled = 1011,
    TooLong = 1012,
    NotHttp1 = 1013,
    TransferFailed = 1014,
    Unexpected = 1015,
    HeadTooLarge = 1016,
    BlankAroundAddress = 1017,
    ContentLengthUnreadable = 1018,
    NoKerberosTicket = 1019,
};
} // namespace FailureCode

// Every text of the program's own failures. Each has its number and its words in one table
// (failure.cpp); %1, %2... stand for the arguments.
enum class FailureText {
    RequestNotWellFormed,
    RequestPastParserLimit,
    ConnectBoundReached,
    NothingArrived,
    ResponseDidNotEnd,
    UploadStalled,
    ResponseTooLarge,
    ControlCharacterInUrl,
    ControlCharacterInHeader,
    SchemeNotAllowed,
    SchemeNotAllowedOnRedirect,
    OutOfMemory,
    CurlNotLoaded,
    RequestTooLarge,
    LoneSurrogate,
    Cancelled,
    TooLong,
    NotHttp1,
    TransferFailed,
    TransferEndedWithoutResult,
    Unexpected,
    MethodNotMade,
    TrailersTooLarge,
    HeaderLineTooLong,
    TrailerLineTooLong,
    AddressBeginsWithBlank,
    AddressEndsWithBlank,
    ContentLengthUnreadable,
    NoKerberosTicket,
    NoKerberosTicketForAddress,
};

// The failure of that text, with the arguments in place of %1, %2... in one pass: a "%2" that
// an argument holds (in a URL, say) stays as it is.
Failure ownFailure(FailureText text, const QStringList& arguments = {});

QString errorText(const Failure& failure);

Failure outOfMemory();
Failure unexpectedFailure(const std::exception& exception);

// Runs work and gives back what it failed with: a Failure as thrown, running out of memory and
// any other exception as failures of their own; nothing when it ran through.
template <typename Work> std::optional<Failure> failureOf(Work&& work)
{
    try {
        work();
        return std::nullopt;
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const std::exception& exception) {
        return unexpectedFailure(exception);
    }
}

// Throws a LoneSurrogate failure naming `field` and the 1-based position of the first high or
// low surrogate without its partner: UTF-8 cannot carry it.
void refuseLoneSurrogate(QStringView text, const QString& field);

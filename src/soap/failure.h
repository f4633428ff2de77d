#pragma once

#include <QString>

#include <exception>
#include <new>
#include <optional>

// A failure during the exchange. PostWebservice turns every one into the error text
// "Error: <code> - <description>".
struct Failure {
    int code;
    QString description;
    // Refused before anything was sent: the request could not go out as it stands.
    bool notSent = false;
};

// The program's own failure codes. Transfer failures carry libcurl's codes (all below 100); an
// error status with an empty body carries the status (400 to 599).
namespace FailureCode {
inline constexpr int RequestNotWellFormed = 1001;
inline constexpr int ConnectBoundReached = 1002;
inline constexpr int IdleBoundReached = 1003;
inline constexpr int ResponseTooLarge = 1004;
inline constexpr int ControlCharacter = 1005;
inline constexpr int SchemeNotAllowed = 1006;
inline constexpr int OutOfMemory = 1007;
inline constexpr int CurlNotLoaded = 1008;
inline constexpr int RequestTooLarge = 1009;
inline constexpr int LoneSurrogate = 1010;
inline constexpr int Cancelled = 1011;
inline constexpr int TooLong = 1012;
inline constexpr int NotHttp1 = 1013;
inline constexpr int TransferFailed = 1014;
inline constexpr int Unexpected = 1015;
inline constexpr int HeadTooLarge = 1016;
inline constexpr int BlankAroundAddress = 1017;
} // namespace FailureCode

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

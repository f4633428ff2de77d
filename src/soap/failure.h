#pragma once

#include <QString>

// A failure during the exchange. PostWebservice turns every one into the error text
// "Error: <code> - <description>".
struct Failure {
    int code;
    QString description;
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
} // namespace FailureCode

QString errorText(const Failure& failure);

// Throws a LoneSurrogate failure naming `field` and the 1-based position of the first high or
// low surrogate without its partner: UTF-8 cannot carry it.
void refuseLoneSurrogate(QStringView text, const QString& field);

#pragma once

#include <QString>

// A failure during the exchange. PostWebservice turns every one into the error text
// "Error: <code> - <description>".
struct Failure {
    int code;
    QString description;
};

// The program's own failure codes. Transfer failures carry libcurl's codes (all below 100).
namespace FailureCode {
inline constexpr int RequestNotWellFormed = 1001;
inline constexpr int ConnectBoundReached = 1002;
inline constexpr int IdleBoundReached = 1003;
inline constexpr int ResponseTooLarge = 1004;
inline constexpr int ControlCharacter = 1005;
inline constexpr int SchemeNotAllowed = 1006;
inline constexpr int OutOfMemory = 1007;
inline constexpr int CurlNotLoaded = 1008;
} // namespace FailureCode

QString errorText(const Failure& failure);

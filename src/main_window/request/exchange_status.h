#pragma once

#include "request_path.h"

#include <QString>
#include <QStringView>

#include <chrono>

// The texts of the main window's status label: how the latest press went, at a glance.
namespace ExchangeStatus {

// Said whenever the XML response box was not written by the press.
inline const QString earlierAnswer = u" · the response box holds an earlier answer"_s;
// The longest fault string shown.
inline constexpr qsizetype faultStringLength = 200;

// "512 B", "3.4 KB", "1.2 MB", in units of 1000.
QString sizeText(qint64 bytes);

// While the exchange runs: "Receiving · 37.5 MB".
QString receivingText(qint64 bytesReceived);

// Once the press has ended: "200 OK · 1.2 MB · 35 ms", a fault's code and string after it,
// after a 415 a hint of the other SOAP version, "No response · <cause>", "Cancelled after
// 3.2 s", "Not sent"; and earlierAnswer when the response box was not written.
QString outcomeText(const RequestPath::PressOutcome& outcome, std::chrono::milliseconds sincePress);

} // namespace ExchangeStatus

#pragma once

#include "placeholder.h"

#include <soap/http_request.h>

#include <QString>
#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

class MainWindowFields;

// What happens when "Get It!!" is pressed, from the window's texts to the Result box.
namespace RequestPath {

inline const QString structureMessage =
    u"the XML Structure is not Correct. please verify your XML structura data."_s;
inline const QString requiredMessage =
    u"Error: Please, review the values of: URL, Soap Action, XML"_s;

// The Input Values divided at every ","; items are not trimmed, empty items count, an empty
// text gives no values.
QStringList parameterValues(const QString& inputValues);

// "<?xml" within the first six characters, "<soap:Envelope" and "<soap:Body>" somewhere.
bool structureIsCorrect(const QString& request);

// Replaces the word "string", first occurrence first, by "@Parametro1", "@Parametro2", ...
QString numberPlaceholders(const QString& request);

// The longest filled request, in characters: the same 256 Mi as the bound on a response.
inline constexpr qsizetype maxRequestLength = qsizetype(256) * 1024 * 1024;

// Fills value k into every "@Parametro<k>" that no further digit follows, for k = 1, 2, ...,
// with the result of doing so one value after the other (a value may make or break the
// placeholders of later values). Throws a RequestTooLarge Failure, before building it, when
// the text would pass maxLength. When work is given, the code units read and written are added.
QString substituteValues(QString request, const QStringList& values,
                         qsizetype maxLength = maxRequestLength, qint64* work = nullptr);

// The whole press: reads and writes the fields, shows input errors through messageBox. No
// exception leaves it: a failure of any kind ends the press with its error text in the Result
// box. A press that arrives while one runs (a nested click) is dropped. cancel, when given,
// lets the user end the exchange.
void cmdRequestClick(MainWindowFields& fields,
                     const std::function<void(const QString&)>& messageBox,
                     const HttpBounds& bounds = {}, Cancellation* cancel = nullptr);

// Whether a press is running now.
bool pressRunning();

} // namespace RequestPath

#pragma once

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

// Fills value k into every "@Parametro<k>" that no further digit follows, for k = 1, 2, ...
QString substituteValues(QString request, const QStringList& values);

// The whole press: reads and writes the fields, shows input errors through messageBox.
void cmdRequestClick(MainWindowFields& fields,
                     const std::function<void(const QString&)>& messageBox,
                     const HttpBounds& bounds = {});

} // namespace RequestPath

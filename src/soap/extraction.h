#pragma once

#include <QString>
#include <QStringView>

// What a press takes from a response: the text of the requested fields, or the fallback cut.
namespace Extraction {

// The text of the first element named tag (letter case ignored) in xml, or "N/A".
QString elementText(QStringView tag, const QString& xml);

// The result taken from a response: the fields' texts joined by ",", or when that is empty the
// fallback cut.
QString resultOf(const QString& fields, const QString& response);

// The text after the first "Result>" up to the next "</", or the empty text.
QString fallbackCut(const QString& response);

} // namespace Extraction

#pragma once

#include <QString>
#include <QStringList>

// Texts the benchmarks show and search, made the same way on every run.
namespace SampleTexts {

enum class Shape { OneLineWords, OneLineBase64, LinesWords, LinesBase64 };

QString shapeName(Shape shape);
// About `characters` characters of the given shape; lines end in CR LF.
QString text(qsizetype characters, Shape shape);
// A SOAP response of about `characters` characters holding the elements of fieldNames().
QString soapResponse(qsizetype characters);
// Twenty fields: some near the start, some at the end, some not in the response at all.
QStringList fieldNames();
// A request that passes the structure check.
QString soapRequest();

} // namespace SampleTexts

#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>

// Texts the benchmarks show and search, made the same way on every run.
namespace SampleTexts {

// OneLineBase64 and LinesBase64 hold letters and digits only, the worst case for a box that
// breaks lines at "+" and "/" as well as at blanks; OneLineRealBase64 is real base64 of random
// bytes.
enum class Shape {
    OneLineWords,
    OneLineBase64,
    LinesWords,
    LinesBase64,
    OneLineRealBase64,
    OneLineVariedWords // words of prose in no repeating order, as a real text has them
};

QString shapeName(Shape shape);
// About `characters` characters of the given shape; lines end in CR LF.
QString text(qsizetype characters, Shape shape);
// Runs that hang past the width (blanks) or never overflow it (tabs, zero-width characters,
// combining marks), and many short paragraphs: texts that once froze the box.
struct HardText {
    QString name;
    QString prefix;
    char16_t unit;
    qsizetype count;
    // Made in place: a sum of the two parts would hold the text twice for a moment, and the
    // peak memory counts that.
    QString build() const
    {
        QString text(prefix.size() + count, QChar(unit));
        std::copy_n(prefix.constData(), prefix.size(), text.data());
        return text;
    }
};
// divisor shrinks every text (for a smoke run).
QList<HardText> hardTexts(int divisor);

// A SOAP response of about `characters` characters holding the elements of fieldNames().
QString soapResponse(qsizetype characters);
// Twenty fields: some near the start, some at the end, some not in the response at all.
QStringList fieldNames();
// A request that passes the structure check.
QString soapRequest();

} // namespace SampleTexts

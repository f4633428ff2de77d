#pragma once

#include <QString>
#include <QStringView>

// Upper-casing that never changes a text's length, the same in every locale: each code point
// takes its simple upper-case mapping, so positions in the upper-cased text are positions in
// the original.
QString upperCase(QStringView text);

// The code unit at index i of upperCase(text), without making the copy.
char16_t upperUnitAt(QStringView text, qsizetype i);

// Whether upperCase(text) holds upperNeedle at index at (false when it would run past the end).
bool holdsUpperCasedAt(QStringView text, QStringView upperNeedle, qsizetype at);

// The first index at or after `from` where upperCase(text) holds `upperNeedle`, or -1.
// Finds exactly what a search in the upper-cased copy would, without making the copy.
qsizetype indexOfUpperCased(QStringView text, QStringView upperNeedle, qsizetype from = 0);

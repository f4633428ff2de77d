#pragma once

#include <QStringView>

// Caret steps inside one paragraph's text, the way Qt's own text boxes take them: characters
// keep surrogate pairs and combining marks whole; words are runs of letters and digits or runs of
// punctuation, with the blanks after them.
namespace TextBoundaries {

qsizetype nextCharacter(QStringView paragraph, qsizetype position);
qsizetype previousCharacter(QStringView paragraph, qsizetype position);
// The previous code point: what Backspace removes.
qsizetype previousCodePoint(QStringView paragraph, qsizetype position);
qsizetype nextWord(QStringView paragraph, qsizetype position);
qsizetype previousWord(QStringView paragraph, qsizetype position);
// The word a double click selects.
void wordAt(QStringView paragraph, qsizetype position, qsizetype& start, qsizetype& end);

} // namespace TextBoundaries

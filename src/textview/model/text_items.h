#pragma once

#include <QtGlobal>

class TextLines;

// The pieces of a text that assistive technology reads by boundary. A word or a sentence takes
// the blanks after it, a line or a paragraph its line break, so that the pieces of one kind
// cover the text end to end. Each answer reads only the piece asked for and its neighbours.
namespace TextItems {

enum class Boundary { Character, Word, Sentence, Line, Paragraph, Whole };

// [start, end) of the text; both -1 when there is no such piece.
struct Item {
    qsizetype start = -1;
    qsizetype end = -1;
    bool operator==(const Item&) const = default;
};

// The piece that holds position. At the text's end: the last line or paragraph, an empty
// piece at the end for the other kinds. No piece outside [0, size].
Item at(const TextLines& lines, qsizetype position, Boundary boundary);
// The piece just before or after that one.
Item before(const TextLines& lines, qsizetype position, Boundary boundary);
Item after(const TextLines& lines, qsizetype position, Boundary boundary);

} // namespace TextItems

/*
 * Cuts the text into characters, words, sentences, lines or paragraphs and finds the piece at,
 * before or after a position. at handles positions outside the text and at its end, and leaves the
 * rest to inside. before and after first find the piece at the position, then ask inside for the
 * one holding the character next to its edge. Paragraph and line limits come from TextLines and
 * its buffer, character and word limits from TextBoundaries.
 */
#include "text_items.h"

#include "text_boundaries.h"
#include "text_lines.h"

#include <textview/buffer/text_buffer.h>

namespace {

using TextItems::Boundary;
using TextItems::Item;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isBlank(QChar c)
{
    return c.isSpace() && !isLineBreak(c);
}

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026';
}

bool closesQuote(QChar c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'\u00bb' || c == u'\u2019' ||
           c == u'\u201d';
}

// Whether a sentence starts at position inside the paragraph text [first, end): after a '.',
// '!' or '?' (and closing quotes) and the blanks after it.
bool startsSentence(QStringView text, qsizetype first, qsizetype end, qsizetype position)
{
    // The paragraph's own first character is refused here; sentenceAt stops there by itself.
    if (position <= first || position >= end || isBlank(text[position]) ||
        !isBlank(text[position - 1])) {
        return false;
    }
    // Walks back over blanks, then closing quotes, to the mark. In `Hi." Go` position 5 steps back
    // over the blank to 4 and over the quote to 3, and finds the '.' at 2.
    qsizetype at = position - 1;
    while (at > first && isBlank(text[at - 1])) {
        --at;
    }
    while (at > first && closesQuote(text[at - 1])) {
        --at;
    }
    return at > first && endsSentence(text[at - 1]);
}

struct Paragraph {
    qsizetype first; // its first character
    qsizetype end;   // where its text ends, before the line break
    qsizetype next;  // where the next one starts (the text's size after the last)
};

Paragraph paragraphAt(const TextLines& lines, qsizetype position)
{
    const TextBuffer& buffer = lines.buffer();
    const qsizetype index = buffer.paragraphOf(position);
    const qsizetype first = buffer.paragraphStart(index);
    const qsizetype end = buffer.paragraphEnd(index);
    const qsizetype next =
        buffer.hasParagraph(index + 1) ? buffer.paragraphStart(index + 1) : buffer.size();
    return {first, end, next};
}

Item sentenceAt(const TextLines& lines, qsizetype position)
{
    const QStringView text = lines.buffer().text();
    const Paragraph paragraph = paragraphAt(lines, position);
    qsizetype start = position;
    while (start > paragraph.first &&
           !startsSentence(text, paragraph.first, paragraph.end, start)) {
        --start;
    }
    // Starting one past position gives the piece at least one character, even when position is on
    // the line break.
    qsizetype end = position + 1;
    while (end < paragraph.end && !startsSentence(text, paragraph.first, paragraph.end, end)) {
        ++end;
    }
    // The last sentence of a paragraph takes in the line break, so the sentences join without
    // gaps.
    return {start, end < paragraph.end ? end : paragraph.next};
}

// The piece holding position, for 0 <= position < size.
Item inside(const TextLines& lines, qsizetype position, Boundary boundary)
{
    const QStringView text = lines.buffer().text();
    switch (boundary) {
    case Boundary::Character: {
        // Going forward and then back finds the whole character from inside it too: from the
        // second half of a surrogate pair, end lies after the pair and the way back reaches its
        // first half.
        const qsizetype end = TextBoundaries::nextCharacter(text, position);
        return {TextBoundaries::previousCharacter(text, end), end};
    }
    case Boundary::Word: {
        // In "foo bar" positions 0 to 3 all give 0 to 4: the word with the blank after it.
        const qsizetype end = TextBoundaries::nextWord(text, position);
        return {TextBoundaries::previousWord(text, end), end};
    }
    case Boundary::Sentence:
        return sentenceAt(lines, position);
    case Boundary::Line: {
        const qsizetype start = lines.lineStartOf(position);
        const qsizetype next = lines.nextLine(start);
        return {start, next < 0 ? lines.buffer().size() : next};
    }
    case Boundary::Paragraph: {
        const Paragraph paragraph = paragraphAt(lines, position);
        return {paragraph.first, paragraph.next};
    }
    case Boundary::Whole:
        break;
    }
    return {0, lines.buffer().size()};
}

} // namespace

namespace TextItems {

Item at(const TextLines& lines, qsizetype position, Boundary boundary)
{
    const qsizetype size = lines.buffer().size();
    if (position < 0 || position > size) {
        return {};
    }
    if (position < size) {
        return inside(lines, position, boundary);
    }
    // No character follows the end of the text, so inside cannot be asked. The last line and
    // paragraph still count as the piece there; characters, words and sentences give an empty one.
    switch (boundary) {
    case Boundary::Line:
        return {lines.lineStartOf(size), size};
    case Boundary::Paragraph:
        return {paragraphAt(lines, size).first, size};
    case Boundary::Whole:
        return {0, size};
    default:
        return {size, size};
    }
}

Item before(const TextLines& lines, qsizetype position, Boundary boundary)
{
    const Item here = at(lines, position, boundary);
    if (here.start <= 0 || boundary == Boundary::Whole) {
        return {};
    }
    // The character before this piece belongs to the one sought. From the end of the text the word
    // there is empty, so this gives the last word.
    return inside(lines, here.start - 1, boundary);
}

Item after(const TextLines& lines, qsizetype position, Boundary boundary)
{
    const Item here = at(lines, position, boundary);
    // A piece that reaches the end of the text has none after it, and inside needs a position
    // below the size.
    if (here.end < 0 || here.end >= lines.buffer().size() || boundary == Boundary::Whole) {
        return {};
    }
    return inside(lines, here.end, boundary);
}

} // namespace TextItems

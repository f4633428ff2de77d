/*
 * Finds caret stops by scanning code units outwards from a position, without state or allocation.
 * Characters are told apart by surrogates and marks, words by three classes: blanks, the listed
 * separators, and everything else. Positions lie between code units, so forward scans read
 * text[position] and backward scans text[position - 1]. wordAt builds on previousWord and then
 * scans forward itself, to leave out the blanks.
 */
#include "text_boundaries.h"

namespace {

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u':':
    case u';':
    case u'-':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'=':
    case u'/':
    case u'+':
    case u'%':
    case u'&':
    case u'^':
    case u'*':
    case u'\'':
    case u'"':
    case u'`':
    case u'~':
    case u'|':
    case u'\\':
        return true;
    default:
        return false;
    }
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

namespace TextBoundaries {

qsizetype nextCharacter(QStringView text, qsizetype position)
{
    if (position >= text.size()) {
        return text.size();
    }
    // The first unit is stepped over unseen, so the caret moves even when it stands before a lone
    // mark.
    ++position;
    while (position < text.size() && (text[position].isLowSurrogate() || text[position].isMark())) {
        ++position;
    }
    return position;
}

qsizetype previousCharacter(QStringView text, qsizetype position)
{
    if (position <= 0) {
        return 0;
    }
    --position;
    while (position > 0 && (text[position].isLowSurrogate() || text[position].isMark())) {
        --position;
    }
    return position;
}

// Marks are not skipped here, unlike in previousCharacter: after a letter and a combining mark,
// this stops between the two.
qsizetype previousCodePoint(QStringView text, qsizetype position)
{
    if (position <= 0) {
        return 0;
    }
    --position;
    if (position > 0 && text[position].isLowSurrogate() && text[position - 1].isHighSurrogate()) {
        --position;
    }
    return position;
}

qsizetype nextWord(QStringView text, qsizetype position)
{
    const qsizetype length = text.size();
    // In "foo, bar" the stops from 0 are 3, then 5: the comma is a run of its own and takes the
    // blank after it. On a blank neither run moves, and only the blanks are skipped.
    if (position < length && isSeparator(text[position])) {
        ++position;
        while (position < length && isSeparator(text[position])) {
            ++position;
        }
    } else {
        while (position < length && !isSpace(text[position]) && !isSeparator(text[position])) {
            ++position;
        }
    }
    while (position < length && isSpace(text[position])) {
        ++position;
    }
    return position;
}

qsizetype previousWord(QStringView text, qsizetype position)
{
    while (position > 0 && isSpace(text[position - 1])) {
        --position;
    }
    if (position > 0 && isSeparator(text[position - 1])) {
        --position;
        while (position > 0 && isSeparator(text[position - 1])) {
            --position;
        }
    } else {
        while (position > 0 && !isSpace(text[position - 1]) && !isSeparator(text[position - 1])) {
            --position;
        }
    }
    return position;
}

void wordAt(QStringView text, qsizetype position, qsizetype& start, qsizetype& end)
{
    const qsizetype length = text.size();
    start = position;
    if (position > 0) {
        // At the end of the text after a blank or a separator there is no word to take, so the
        // range stays empty.
        const bool atEndAfterGap =
            position == length && (isSpace(text[position - 1]) || isSeparator(text[position - 1]));
        if (!atEndAfterGap) {
            // Searching from one past position keeps a word that begins there: in "foo bar",
            // position 4 searches from 5 and finds 4, where searching from 4 would find 0.
            // Position 3, the blank, finds "foo".
            start = previousWord(text, position < length ? position + 1 : position);
        }
    }
    end = start;
    if (end < length) {
        if (isSeparator(text[end])) {
            ++end;
            while (end < length && isSeparator(text[end])) {
                ++end;
            }
        } else {
            while (end < length && !isSpace(text[end]) && !isSeparator(text[end])) {
                ++end;
            }
        }
    }
}

} // namespace TextBoundaries

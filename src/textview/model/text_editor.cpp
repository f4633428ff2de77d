/*
 * Holds the caret, the anchor and the undo steps over one text buffer, and turns moves and edits
 * into new positions and texts. Selections go through select, which snaps both ends. Edits meet in
 * edit, which changes the text, records the step and sets the caret; setText, undo and redo take
 * their own path. The buffer and the line wraps change together in setWhole and replaceText. A
 * TextChange takes the old caret and anchor, so it has to be made before either moves.
 */
#include "text_editor.h"

#include "text_boundaries.h"

#include <textview/buffer/line_breaks.h>

using namespace Qt::StringLiterals;

namespace {

// Line breaks that come in from the keyboard, the clipboard or an input method become CR LF;
// so do the Unicode line and paragraph separators.
QString typedText(const QString& typed)
{
    if (!typed.contains(QChar::LineSeparator) && !typed.contains(QChar::ParagraphSeparator)) {
        return LineBreaks::withCrLf(typed);
    }
    // Separators become plain line feeds first, so that one pass of withCrLf treats them like
    // other line breaks. Text without them skips this copy.
    QString text = typed;
    text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return LineBreaks::withCrLf(text);
}

} // namespace

void TextEditor::setWhole(const QString& text)
{
    // The buffer goes first: m_lines reads its text from it, and textSet drops the wraps found in
    // the old text.
    m_buffer.setText(text);
    m_lines.textSet();
}

void TextEditor::replaceText(qsizetype position, qsizetype length, QStringView with)
{
    // The buffer's replace runs before textReplaced and hands it the edit, which tells how much of
    // the wraps can stay.
    m_lines.textReplaced(position, m_buffer.replace(position, length, with));
}

QString TextEditor::selectedText() const
{
    return text().mid(selectionStart(), selectionEnd() - selectionStart());
}

qsizetype TextEditor::snap(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, text().size());
    // In "a\r\nb" position 2 lies between CR and LF and becomes 1. Both ends of the text are left
    // out, as a pair needs a character on each side.
    if (position > 0 && position < text().size() && text()[position - 1] == u'\r' &&
        text()[position] == u'\n') {
        --position;
    }
    return position;
}

qsizetype TextEditor::paragraphStartOf(qsizetype position) const
{
    return m_buffer.paragraphStart(m_buffer.paragraphOf(position));
}

qsizetype TextEditor::paragraphEndOf(qsizetype position) const
{
    return m_buffer.paragraphEnd(m_buffer.paragraphOf(position));
}

qsizetype TextEditor::target(CaretMove move, qsizetype from) const
{
    const QStringView all(text());
    // Moves to the start or the end of the text need nothing else: a long paragraph is not read.
    if (move == CaretMove::StartOfText) {
        return 0;
    }
    if (move == CaretMove::EndOfText) {
        return all.size();
    }
    // Boundaries are looked for in this paragraph alone, so positions are made relative to it and
    // first is added back to the answer.
    const qsizetype first = paragraphStartOf(from);
    const qsizetype last = paragraphEndOf(from);
    const QStringView paragraph = all.sliced(first, last - first);
    const qsizetype at = from - first;
    switch (move) {
    case CaretMove::NextCharacter:
        // The paragraph's end lies before its line break, so one step crosses the whole break: in
        // "ab\r\ncd" from 2 to 4. In the last paragraph the caret stays.
        if (from >= last) {
            const qsizetype index = m_buffer.paragraphOf(from);
            return m_buffer.hasParagraph(index + 1) ? m_buffer.paragraphStart(index + 1) : from;
        }
        return first + TextBoundaries::nextCharacter(paragraph, at);
    case CaretMove::PreviousCharacter:
        if (from == first) {
            // The same step backwards, from 4 to 2. At 0 there is no paragraph before to ask for.
            return from == 0 ? 0 : m_buffer.paragraphEnd(m_buffer.paragraphOf(from) - 1);
        }
        return first + TextBoundaries::previousCharacter(paragraph, at);
    case CaretMove::NextWord:
        if (from >= last) {
            // A word move at the paragraph's edge crosses just the line break, and does not go on
            // into the next word.
            return target(CaretMove::NextCharacter, from);
        }
        return first + TextBoundaries::nextWord(paragraph, at);
    case CaretMove::PreviousWord:
        if (from == first) {
            return target(CaretMove::PreviousCharacter, from);
        }
        return first + TextBoundaries::previousWord(paragraph, at);
    case CaretMove::StartOfLine:
        return m_lines.lineStartOf(from);
    case CaretMove::EndOfLine: {
        const qsizetype lineEnd = m_lines.lineEnd(m_lines.lineStartOf(from));
        // A wrapped line's end is also the next line's start. With "hello " wrapped at 6, the
        // caret goes to 5, before the blank, to stay on its own line.
        if (lineEnd < last && lineEnd > first && all[lineEnd - 1].isSpace()) {
            return lineEnd - 1;
        }
        return lineEnd;
    }
    case CaretMove::StartOfParagraph:
        return first;
    case CaretMove::EndOfParagraph:
        return last;
    case CaretMove::StartOfText:
        return 0;
    case CaretMove::EndOfText:
        return all.size();
    case CaretMove::Up:
    case CaretMove::Down:
        break;
    }
    return from;
}

TextChange TextEditor::setText(const QString& text, qsizetype keptLength)
{
    TextChange change = unchanged();
    QString old = this->text();
    setWhole(text);
    m_cursor = m_anchor = 0;
    // Without the old text this step could not be undone, and earlier steps hold positions in a
    // text that is gone, so they go too.
    if (old.size() > keptLength) {
        m_history.clear();
    } else if (!old.isEmpty() || !text.isEmpty()) {
        m_history.close();
        // Braced values are evaluated left to right: old.size() is read before old is moved into
        // the step.
        m_history.record({0, old.size(), text.size(), std::move(old), TextEdit::Kind::Whole});
    }
    change.edited = true;
    change.whole = true;
    return change;
}

TextChange TextEditor::select(qsizetype anchor, qsizetype cursor)
{
    TextChange change = unchanged();
    m_anchor = snap(anchor);
    m_cursor = snap(cursor);
    return change;
}

TextChange TextEditor::moveTo(qsizetype position, bool keepAnchor)
{
    return select(keepAnchor ? m_anchor : position, position);
}

TextChange TextEditor::move(CaretMove move, bool keepAnchor)
{
    // With 3 to 7 selected, the arrows give 7 or 3, whichever end the caret is at. Other moves
    // start from the caret.
    if (!keepAnchor && hasSelection() &&
        (move == CaretMove::NextCharacter || move == CaretMove::PreviousCharacter)) {
        return moveTo(move == CaretMove::NextCharacter ? selectionEnd() : selectionStart(), false);
    }
    return moveTo(target(move, m_cursor), keepAnchor);
}

TextChange TextEditor::selectParagraph()
{
    const qsizetype paragraph = m_buffer.paragraphOf(m_cursor);
    return select(m_buffer.paragraphStart(paragraph), m_buffer.hasParagraph(paragraph + 1)
                                                          ? m_buffer.paragraphStart(paragraph + 1)
                                                          : m_buffer.paragraphEnd(paragraph));
}

// Expects start <= end, both already snapped. An empty replacement of nothing records no step.
TextChange TextEditor::edit(qsizetype start, qsizetype end, const QString& inserted,
                            TextEdit::Kind kind)
{
    if (m_readOnly) {
        return unchanged();
    }
    TextChange change = unchanged();
    if (start == end && inserted.isEmpty()) {
        return change;
    }
    change.edited = true;
    change.position = start;
    // Has to be read before replaceText: the undo step keeps this text too.
    change.removed = text().mid(start, end - start);
    change.inserted = inserted;
    replaceText(start, end - start, inserted);
    m_history.record({start, end - start, inserted.size(), change.removed, kind});
    m_cursor = m_anchor = start + inserted.size();
    return change;
}

TextChange TextEditor::replace(qsizetype start, qsizetype end, const QString& text)
{
    start = snap(start);
    // An end before start gives an empty stretch, so text is inserted: 5 and 3 become 5 and 5.
    end = snap(std::max(start, end));
    return edit(start, end, text, TextEdit::Kind::Other);
}

TextChange TextEditor::insert(const QString& typed, TextEdit::Kind kind)
{
    // Checked here as well as in edit, so that a refused insertion does not close the current undo
    // step.
    if (m_readOnly) {
        return unchanged();
    }
    const QString inserted = m_keepLineBreaks ? typed : typedText(typed);
    if (hasSelection()) {
        m_history.close();
        return edit(selectionStart(), selectionEnd(), inserted, kind);
    }
    return edit(m_cursor, m_cursor, inserted, kind);
}

TextChange TextEditor::type(const QString& typed)
{
    return insert(typed, TextEdit::Kind::Typing);
}

TextChange TextEditor::insertBreak()
{
    return insertStep(u"\r\n"_s);
}

TextChange TextEditor::insertStep(const QString& text)
{
    // Closed on both sides, so the step joins neither the typing before it nor the typing after
    // it.
    m_history.close();
    TextChange change = insert(text, TextEdit::Kind::Other);
    m_history.close();
    return change;
}

TextChange TextEditor::remove(CaretMove move)
{
    if (m_readOnly) {
        return unchanged();
    }
    if (hasSelection()) {
        m_history.close();
        return edit(selectionStart(), selectionEnd(), QString(), TextEdit::Kind::Other);
    }
    qsizetype other;
    if (move == CaretMove::PreviousCharacter) {
        // Backspace takes one code point (a mark after its letter goes alone).
        const qsizetype first = paragraphStartOf(m_cursor);
        // At a paragraph's start the whole line break goes, CR and LF together.
        other = m_cursor == first ? target(CaretMove::PreviousCharacter, m_cursor)
                                  : first + TextBoundaries::previousCodePoint(
                                                QStringView(text()).sliced(first, m_cursor - first),
                                                m_cursor - first);
    } else {
        other = target(move, m_cursor);
    }
    const bool single = move == CaretMove::PreviousCharacter || move == CaretMove::NextCharacter;
    if (!single) {
        m_history.close();
    }
    // The move may go either way, hence min and max. At the text's edge both are equal and edit
    // changes nothing.
    return edit(std::min(m_cursor, other), std::max(m_cursor, other), QString(),
                single ? TextEdit::Kind::Removal : TextEdit::Kind::Other);
}

TextChange TextEditor::commitInput(qsizetype replacementStart, qsizetype replacementLength,
                                   const QString& commit)
{
    if (m_readOnly) {
        return unchanged();
    }
    // The caret keeps its place in the text around the stretch, or goes after the commit when
    // it stood where it went in.
    const qsizetype caret = m_cursor;
    const qsizetype start = snap(caret + replacementStart);
    const qsizetype end = snap(start + replacementLength);
    const QString inserted = typedText(commit);
    m_history.close();
    TextChange change = edit(start, end, inserted, TextEdit::Kind::Other);
    m_history.close();
    const qsizetype delta = inserted.size() - (end - start);
    // Replaces the caret edit has set. With the caret at 10 and 7 to 10 replaced by four
    // characters, delta is 1 and it lands on 11; before the stretch it stays.
    m_cursor = m_anchor = caret >= end     ? caret + delta
                          : caret >= start ? start + inserted.size()
                                           : caret;
    return change;
}

// Each call leaves in held the text it took out, so one step serves undo and redo in turn. If
// "xyz" replaced "a", undo takes out 3 characters and puts "a" back; redo takes out 1.
TextChange TextEditor::swap(TextEdit& step, bool forward)
{
    TextChange change = unchanged();
    const qsizetype inText = forward ? step.removedLength : step.insertedLength;
    QString putting = std::move(step.held);
    change.edited = true;
    change.position = step.position;
    if (step.kind == TextEdit::Kind::Whole) {
        step.held = text();
        setWhole(putting);
        change.whole = true;
        m_cursor = m_anchor = text().size();
        return change;
    }
    step.held = text().mid(step.position, inText);
    replaceText(step.position, inText, putting);
    // Uses putting's size, so it comes before putting is moved into the change.
    m_cursor = m_anchor = step.position + putting.size();
    change.removed = step.held;
    change.inserted = std::move(putting);
    return change;
}

TextChange TextEditor::undo()
{
    if (m_readOnly) {
        return unchanged();
    }
    if (!m_history.canUndo()) {
        return unchanged();
    }
    TextChange change = swap(m_history.undo(), false);
    // Typing after an undo starts a new step and does not join an earlier one.
    m_history.close();
    return change;
}

TextChange TextEditor::redo()
{
    if (m_readOnly) {
        return unchanged();
    }
    if (!m_history.canRedo()) {
        return unchanged();
    }
    return swap(m_history.redo(), true);
}

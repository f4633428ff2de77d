#pragma once

#include "edit_history.h"
#include "text_lines.h"

#include <QString>

#include <limits>

// What one call of TextEditor changed: where the caret and anchor stood before, and the edit
// of the text if there was one. The view repaints, scrolls and tells its listeners from it.
struct TextChange {
    qsizetype oldCursor = 0;
    qsizetype oldAnchor = 0;
    bool edited = false;
    bool whole = false; // the whole text was replaced
    qsizetype position = 0;
    QString removed;
    QString inserted;

    // A change that only moved the caret or the anchor, or nothing.
    static TextChange from(qsizetype oldCursor, qsizetype oldAnchor)
    {
        TextChange change;
        change.oldCursor = oldCursor;
        change.oldAnchor = oldAnchor;
        return change;
    }
};

// The caret steps a key can take. Up and Down need the lines as drawn: the view finds their
// target and moves there with moveTo.
enum class CaretMove {
    NextCharacter,
    PreviousCharacter,
    NextWord,
    PreviousWord,
    StartOfLine,
    EndOfLine,
    StartOfParagraph,
    EndOfParagraph,
    StartOfText,
    EndOfText,
    Up,
    Down
};

// The editing state of a several-line box, without widgets: its text and lines, the caret
// and the anchor, the moves and edits keys make, and the undo steps. The caret and the anchor
// never stand inside a CR LF.
class TextEditor {
public:
    TextEditor() = default;
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    const TextBuffer& buffer() const { return m_buffer; }
    TextLines& lines() { return m_lines; }
    const TextLines& lines() const { return m_lines; }
    const QString& text() const { return m_buffer.text(); }

    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;
    // The position kept inside the text and off the inside of a CR LF.
    qsizetype snap(qsizetype position) const;

    qsizetype paragraphStartOf(qsizetype position) const;
    qsizetype paragraphEndOf(qsizetype position) const;
    // Where a move from `from` goes (not Up or Down).
    qsizetype target(CaretMove move, qsizetype from) const;

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // The texts of the undo steps the history forgets go to onForgotten.
    void setOnForgotten(EditHistory::Forgotten onForgotten)
    {
        m_history.setOnForgotten(std::move(onForgotten));
    }

    // The whole text, set as one undo step; the caret goes to the start. A previous text longer
    // than keptLength is not kept: the history is cleared instead.
    TextChange setText(const QString& text,
                       qsizetype keptLength = std::numeric_limits<qsizetype>::max());
    TextChange select(qsizetype anchor, qsizetype cursor);
    TextChange moveTo(qsizetype position, bool keepAnchor);
    // An arrow with a selection goes to the selection's edge.
    TextChange move(CaretMove move, bool keepAnchor);
    TextChange selectAll() { return select(0, text().size()); }
    // The caret's paragraph with its line break.
    TextChange selectParagraph();

    // Replaces the characters from start to end with text, as one undo step.
    TextChange replace(qsizetype start, qsizetype end, const QString& text);
    // Typing replaces the selection; its line breaks go in as CR LF.
    TextChange type(const QString& typed);
    // A line break, or a pasted text: a step of its own.
    TextChange insertBreak();
    TextChange insertStep(const QString& text);
    // Removes the selection, or up to where the move goes (Backspace takes one code point).
    TextChange remove(CaretMove move);
    // Typed and pasted line breaks go in as they come instead of as CR LF (a one-line box).
    void setKeepLineBreaks(bool keep) { m_keepLineBreaks = keep; }
    // Read-only, only setText changes the text: every edit, undo and redo leaves it as it is.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // An input method's commit replaces a stretch given relative to the caret.
    TextChange commitInput(qsizetype replacementStart, qsizetype replacementLength,
                           const QString& commit);
    TextChange undo();
    TextChange redo();

private:
    TextChange unchanged() const { return TextChange::from(m_cursor, m_anchor); }
    TextChange edit(qsizetype start, qsizetype end, const QString& inserted, TextEdit::Kind kind);
    TextChange insert(const QString& typed, TextEdit::Kind kind);
    // Applies a step, or takes it back, swapping what it holds for the other side.
    TextChange swap(TextEdit& step, bool forward);

    // Every change of the text goes through setWhole and replaceText, which keep the lines told.
    void setWhole(const QString& text);
    void replaceText(qsizetype position, qsizetype length, QStringView with);

    TextBuffer m_buffer;
    TextLines m_lines{m_buffer};
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    EditHistory m_history;
    bool m_keepLineBreaks = false;
    bool m_readOnly = false;
};

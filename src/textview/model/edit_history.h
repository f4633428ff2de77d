#pragma once

#include <QString>

#include <vector>

// One change of a box's text, enough to take it back and to make it again.
struct TextEdit {
    enum class Kind { Typing, Removal, Other };
    qsizetype position = 0;
    QString removed;
    QString inserted;
    Kind kind = Kind::Other;
};

// The undo and redo steps of a box. Typing in a row makes one step, and so do Backspace and
// Delete pressed in a row, as users know it from Qt's own boxes.
class EditHistory {
public:
    void record(TextEdit edit);
    void clear();
    // Stops the last step from taking in what comes next.
    void close() { m_open = false; }
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    const TextEdit& undo()
    {
        m_open = false;
        return m_steps[--m_done];
    }
    // A step made again takes in what is typed next to it, as if it had just been typed.
    const TextEdit& redo()
    {
        m_open = m_steps[m_done].kind != TextEdit::Kind::Other;
        return m_steps[m_done++];
    }

private:
    std::vector<TextEdit> m_steps;
    size_t m_done = 0;
    bool m_open = false;
};

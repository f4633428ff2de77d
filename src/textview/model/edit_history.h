#pragma once

#include <QString>

#include <functional>
#include <vector>

// One change of a box's text, enough to take it back and to make it again.
struct TextEdit {
    // Whole: the text was set from the program at once.
    enum class Kind { Typing, Removal, Other, Whole };
    qsizetype position = 0;
    qsizetype removedLength = 0;
    qsizetype insertedLength = 0;
    // The side of the step that is not in the text: what it removed while it is done, what it
    // inserted while it is undone. The other side is read back from the text when it is needed,
    // so the history never shares the text's own buffer, which the next edit would then copy.
    QString held;
    Kind kind = Kind::Other;
};

// The undo and redo steps of a box. Typing in a row makes one step, and so do Backspace and
// Delete pressed in a row, as users know it from Qt's own boxes. The oldest steps are forgotten
// once the texts they hold pass heldBudget code units (32 MiB); the latest step is always kept.
// Each response of a few megabytes kept for Undo is that much more memory, and its pages must
// be newly faulted in while the history fills, so the budget keeps about one of them.
class EditHistory {
public:
    static constexpr qsizetype heldBudget = qsizetype(16) << 20;

    // Where the texts of the steps the history forgets go (the oldest past heldBudget, the undone
    // ones a new step ends, all of them when it is cleared), instead of being freed there: the
    // buffer of a large one may be written into again.
    using Forgotten = std::function<void(QString)>;
    void setOnForgotten(Forgotten onForgotten) { m_onForgotten = std::move(onForgotten); }

    void record(TextEdit edit);
    void clear();
    // Stops the last step from taking in what comes next.
    void close() { m_open = false; }
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The step to take back; the caller swaps what it holds for the other side.
    TextEdit& undo()
    {
        m_open = false;
        return m_steps[--m_done];
    }
    // A step made again takes in what is typed next to it, as if it had just been typed.
    TextEdit& redo()
    {
        m_open = m_steps[m_done].kind == TextEdit::Kind::Typing ||
                 m_steps[m_done].kind == TextEdit::Kind::Removal;
        return m_steps[m_done++];
    }

private:
    void forgetOldest();
    // Forgets the steps from first to last.
    void forget(size_t first, size_t last);

    std::vector<TextEdit> m_steps;
    size_t m_done = 0;
    bool m_open = false;
    Forgotten m_onForgotten;
};

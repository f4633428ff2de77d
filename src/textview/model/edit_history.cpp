#include "edit_history.h"

void EditHistory::record(TextEdit edit)
{
    m_steps.resize(m_done);
    if (m_open && !m_steps.empty() && edit.kind == m_steps.back().kind) {
        TextEdit& last = m_steps.back();
        // Typing goes on a step that typed, or typed over a selection.
        if (edit.kind == TextEdit::Kind::Typing && edit.removed.isEmpty() &&
            last.position + last.inserted.size() == edit.position) {
            last.inserted += edit.inserted;
            return;
        }
        if (edit.kind == TextEdit::Kind::Removal && edit.position == last.position) {
            last.removed += edit.removed; // Delete, again and again
            return;
        }
        if (edit.kind == TextEdit::Kind::Removal &&
            edit.position + edit.removed.size() == last.position) {
            last.removed.prepend(edit.removed); // Backspace, again and again
            last.position = edit.position;
            return;
        }
    }
    m_open = edit.kind != TextEdit::Kind::Other;
    m_steps.push_back(std::move(edit));
    m_done = m_steps.size();
}

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_open = false;
}

#include "edit_history.h"

void EditHistory::record(TextEdit edit)
{
    m_steps.resize(m_done);
    if (m_open && !m_steps.empty() && edit.kind == m_steps.back().kind) {
        TextEdit& last = m_steps.back();
        // Typing goes on a step that typed, or typed over a selection.
        if (edit.kind == TextEdit::Kind::Typing && edit.removedLength == 0 &&
            last.position + last.insertedLength == edit.position) {
            last.insertedLength += edit.insertedLength;
            return;
        }
        if (edit.kind == TextEdit::Kind::Removal && edit.position == last.position) {
            last.held += edit.held; // Delete, again and again
            last.removedLength += edit.removedLength;
            return;
        }
        if (edit.kind == TextEdit::Kind::Removal &&
            edit.position + edit.removedLength == last.position) {
            last.held.prepend(edit.held); // Backspace, again and again
            last.removedLength += edit.removedLength;
            last.position = edit.position;
            return;
        }
    }
    m_open = edit.kind == TextEdit::Kind::Typing || edit.kind == TextEdit::Kind::Removal;
    m_steps.push_back(std::move(edit));
    m_done = m_steps.size();
    forgetOldest();
}

void EditHistory::forgetOldest()
{
    qsizetype held = 0;
    for (const TextEdit& step : m_steps) {
        held += step.held.size();
    }
    size_t forget = 0;
    while (held > heldBudget && forget + 1 < m_done) {
        held -= m_steps[forget].held.size();
        ++forget;
    }
    if (forget > 0) {
        m_steps.erase(m_steps.begin(), m_steps.begin() + qsizetype(forget));
        m_done -= forget;
    }
}

void EditHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_open = false;
}

/*
 * Keeps undo and redo steps in one row: those before m_done are done, the rest undone. Recording
 * drops the undone ones, then either widens the last step or adds a new one and trims the oldest.
 * Forgotten steps leave through forget, which hands their non-empty texts to the callback before
 * erasing them.
 */
#include "edit_history.h"

void EditHistory::record(TextEdit edit)
{
    forget(m_done, m_steps.size());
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
        // After removing 5 to 6, Backspace removes 4 to 5: 4 + 1 == 5, so the step grows to the
        // left and now starts at 4.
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
    size_t oldest = 0;
    // The bound oldest + 1 < m_done spares the latest step, however much it holds.
    while (held > heldBudget && oldest + 1 < m_done) {
        held -= m_steps[oldest].held.size();
        ++oldest;
    }
    if (oldest > 0) {
        forget(0, oldest);
        // Erasing from the front shifts the indexes, so m_done moves along to mark the same place.
        m_done -= oldest;
    }
}

void EditHistory::forget(size_t first, size_t last)
{
    if (m_onForgotten) {
        for (size_t i = first; i < last; ++i) {
            if (!m_steps[i].held.isEmpty()) {
                m_onForgotten(std::move(m_steps[i].held));
            }
        }
    }
    m_steps.erase(m_steps.begin() + qsizetype(first), m_steps.begin() + qsizetype(last));
}

void EditHistory::clear()
{
    forget(0, m_steps.size());
    m_done = 0;
    m_open = false;
}

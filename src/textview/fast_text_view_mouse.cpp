/*
 * Turns mouse events into caret moves, selections and pastes, and builds the edit menu. A left
 * press places the caret and starts a drag, moves extend the selection from there, and the release
 * ends the drag. A double click selects a word and arms a short timer. While that timer runs, the
 * next press nearby counts as a third click. Changes go through m_editor, and reflect() then
 * brings the view up to date.
 */
#include "fast_text_view.h"

#include <textview/model/text_boundaries.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

using namespace Qt::StringLiterals;

// ---- mouse ----------------------------------------------------------------------------------

void FastTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    if (m_tripleClick.isActive() &&
        (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the paragraph with its line break.
        m_tripleClick.stop();
        // With m_dragging off, moves made while the button is still held cannot shrink the
        // paragraph selection.
        m_wordDrag = false;
        m_dragging = false;
        reflect(m_editor.selectParagraph(), Reveal::Nothing);
        return;
    }
    m_wordDrag = false;
    m_dragging = true;
    // Shift keeps the anchor, so the click extends the selection instead of starting a new one.
    setCursor(positionAt(point), event->modifiers() & Qt::ShiftModifier);
}

void FastTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls.
    if (point.y() < 0) {
        scrollLines(-1);
    } else if (point.y() > viewport()->height()) {
        scrollLines(1);
    }
    // Looked up after the scrolling, so the selection reaches the text that has just come under
    // the pointer.
    const qsizetype position = positionAt(point);
    if (!m_wordDrag) {
        setCursor(position, true);
        return;
    }
    qsizetype start = 0;
    qsizetype end = 0;
    // wordAt() gets only the paragraph and answers in offsets within it, so first is added back
    // below.
    const qsizetype first = m_editor.paragraphStartOf(position);
    TextBoundaries::wordAt(
        QStringView(text()).sliced(first, m_editor.paragraphEndOf(position) - first),
        position - first, start, end);
    // The word first double-clicked stays selected whole, whichever way the drag goes. With that
    // word at 10 to 15, dragging back into a word at 2 to 6 selects from 15 to 2; dragging on into
    // one at 20 to 25 selects from 10 to 25.
    reflect(position < m_wordStart ? m_editor.select(m_wordEnd, first + start)
                                   : m_editor.select(m_wordStart, std::max(first + end, m_wordEnd)),
            Reveal::Nothing);
}

void FastTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setPrimarySelection();
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // The caret goes to the click first, without an anchor, so the text lands there and does
        // not replace a selection elsewhere.
        setCursor(positionAt(event->position().toPoint()), false);
        insertFromMimeData(clipboard->mimeData(QClipboard::Selection));
        return;
    }
    event->ignore();
}

// Qt sends this in place of the second press, so it must set up the drag itself; the third click
// arrives as an ordinary press.
void FastTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    const qsizetype first = m_editor.paragraphStartOf(position);
    qsizetype start = 0;
    qsizetype end = 0;
    TextBoundaries::wordAt(
        QStringView(text()).sliced(first, m_editor.paragraphEndOf(position) - first),
        position - first, start, end);
    // In a paragraph starting at 100, a word at offsets 5 to 9 becomes 105 to 109.
    m_wordStart = first + start;
    m_wordEnd = first + end;
    const TextChange change = m_editor.select(m_wordStart, m_wordEnd);
    m_wordDrag = true;
    m_dragging = true;
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    reflect(change, Reveal::Nothing);
    setPrimarySelection();
}

// ---- context menu ---------------------------------------------------------------------------

QMenu* FastTextView::createStandardContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"qt_edit_menu"_s);
    // The key is only text after a tab, which the menu shows in its shortcut column. No shortcut
    // is registered, so the key itself still goes through keyRules().
    const auto add = [&](const QString& caption, QKeySequence::StandardKey key, bool enabled,
                         void (FastTextView::*slot)()) {
        QString label = caption;
        const QKeySequence sequence(key);
        if (!sequence.isEmpty()) {
            label += u'\t' + sequence.toString(QKeySequence::NativeText);
        }
        QAction* action = menu->addAction(label, this, slot);
        action->setEnabled(enabled);
        return action;
    };
    if (isReadOnly()) {
        // As Qt's read-only boxes: only what reads the text.
        add(QApplication::translate("QWidgetTextControl", "&Copy"), QKeySequence::Copy,
            hasSelection(), &FastTextView::copy);
        menu->addSeparator();
        add(QApplication::translate("QWidgetTextControl", "Select All"), QKeySequence::SelectAll,
            !text().isEmpty(), &FastTextView::selectAll);
        return menu;
    }
    add(QApplication::translate("QWidgetTextControl", "&Undo"), QKeySequence::Undo,
        isUndoAvailable(), &FastTextView::undo);
    add(QApplication::translate("QWidgetTextControl", "&Redo"), QKeySequence::Redo,
        isRedoAvailable(), &FastTextView::redo);
    menu->addSeparator();
    add(QApplication::translate("QWidgetTextControl", "Cu&t"), QKeySequence::Cut, hasSelection(),
        &FastTextView::cut);
    add(QApplication::translate("QWidgetTextControl", "&Copy"), QKeySequence::Copy, hasSelection(),
        &FastTextView::copy);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    add(QApplication::translate("QWidgetTextControl", "&Paste"), QKeySequence::Paste,
        clipboard != nullptr && clipboard->hasText(), &FastTextView::paste);
    // The qualified name is needed, as the local variable remove hides the method. With a
    // selection present, removing the next character removes the selection, as in cut().
    QAction* remove = menu->addAction(QApplication::translate("QWidgetTextControl", "Delete"), this,
                                      [this] { FastTextView::remove(CaretMove::NextCharacter); });
    remove->setEnabled(hasSelection());
    menu->addSeparator();
    add(QApplication::translate("QWidgetTextControl", "Select All"), QKeySequence::SelectAll,
        !text().isEmpty(), &FastTextView::selectAll);
    return menu;
}

void FastTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

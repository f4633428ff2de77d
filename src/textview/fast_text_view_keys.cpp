#include "fast_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace {

// What other programs get from the clipboard: plain text with LF line breaks.
QString withLf(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

// Redo is Ctrl+Shift+Z and Ctrl+Y on every desktop, whatever the platform's own table says.
bool isRedo(QKeyEvent* event)
{
    return event == QKeySequence::Redo ||
           (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) ||
           (event->key() == Qt::Key_Z &&
            event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool isAcceptableInput(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    const QChar c = text.at(0);
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) {
        return true;
    }
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

} // namespace

void FastTextView::setCursor(qsizetype position, bool keepAnchor)
{
    reflect(m_editor.moveTo(position, keepAnchor));
}

void FastTextView::setPrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(withLf(selectedText()), QClipboard::Selection);
    }
}

// ---- moving ---------------------------------------------------------------------------------

qsizetype FastTextView::verticalTarget(qsizetype from, bool down) const
{
    const qsizetype lineStart = lines().lineStartOf(from);
    const qsizetype other = down ? lines().nextLine(lineStart) : lines().previousLine(lineStart);
    if (other < 0) {
        return -1;
    }
    const qreal x = m_desiredX >= 0 ? m_desiredX : cursorX(from);
    return positionInLine(other, x);
}

bool FastTextView::moveCursor(CaretMove move, bool keepAnchor)
{
    const bool vertical = move == CaretMove::Up || move == CaretMove::Down;
    TextChange change;
    if (vertical) {
        const qsizetype to = verticalTarget(cursorPosition(), move == CaretMove::Down);
        if (to < 0) {
            return false;
        }
        if (m_desiredX < 0) {
            m_desiredX = cursorX(cursorPosition());
        }
        change = m_editor.moveTo(to, keepAnchor);
    } else {
        change = m_editor.move(move, keepAnchor);
        m_desiredX = -1;
    }
    const qreal keepX = m_desiredX;
    reflect(change);
    m_desiredX = keepX;
    if (keepAnchor) {
        setPrimarySelection();
    }
    return true;
}

void FastTextView::pageUpDown(bool down, bool keepAnchor)
{
    const qreal height = lineHeight();
    const qreal page = viewport()->height();
    if (m_desiredX < 0) {
        m_desiredX = cursorX(cursorPosition());
    }
    const qreal keepX = m_desiredX;
    qsizetype position = cursorPosition();
    qreal distance = 0;
    qsizetype moved = 0;
    bool more = true;
    while (distance < page) {
        const qsizetype next = verticalTarget(position, down);
        if (next < 0) {
            more = false;
            break;
        }
        position = next;
        distance += height;
        ++moved;
    }
    if (more && moved > 0) {
        position = verticalTarget(position, !down);
        --moved;
    }
    scrollLines(down ? moved : -moved);
    reflect(m_editor.moveTo(position, keepAnchor));
    m_desiredX = keepX;
    if (keepAnchor) {
        setPrimarySelection();
    }
}

// ---- editing --------------------------------------------------------------------------------

void FastTextView::remove(CaretMove move)
{
    m_desiredX = -1; // even when there is nothing to remove, as in Qt's box
    reflect(m_editor.remove(move));
}

void FastTextView::undo()
{
    reflect(m_editor.undo());
}

void FastTextView::redo()
{
    reflect(m_editor.redo());
}

void FastTextView::copy()
{
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(withLf(selectedText()));
    }
}

void FastTextView::cut()
{
    if (hasSelection()) {
        copy();
        remove(CaretMove::NextCharacter);
    }
}

void FastTextView::paste()
{
    insertFromMimeData(QGuiApplication::clipboard()->mimeData());
}

void FastTextView::insertFromMimeData(const QMimeData* source)
{
    if (source == nullptr || !source->hasText()) {
        return;
    }
    reflect(m_editor.insertStep(source->text()));
}

void FastTextView::selectAll()
{
    m_desiredX = -1;
    reflect(m_editor.selectAll());
    setPrimarySelection();
}

// ---- keys -----------------------------------------------------------------------------------

bool FastTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The box's own keys win over shortcuts of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::Paste || key == QKeySequence::Cut ||
            key == QKeySequence::Undo || isRedo(key) || key == QKeySequence::SelectAll ||
            key == QKeySequence::Delete || key->key() == Qt::Key_Home ||
            key->key() == Qt::Key_End || key->key() == Qt::Key_Backspace ||
            key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
            key->key() == Qt::Key_Down || isAcceptableInput(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void FastTextView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) {
        event->accept();
        m_caretShown = true;
    } else {
        event->ignore();
    }
}

bool FastTextView::handleKey(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        return false; // the window moves the focus
    }
    struct KeyMove {
        QKeySequence::StandardKey key;
        CaretMove move;
        bool keepAnchor;
    };
    static const KeyMove moves[] = {
        {QKeySequence::MoveToNextChar, CaretMove::NextCharacter, false},
        {QKeySequence::MoveToPreviousChar, CaretMove::PreviousCharacter, false},
        {QKeySequence::SelectNextChar, CaretMove::NextCharacter, true},
        {QKeySequence::SelectPreviousChar, CaretMove::PreviousCharacter, true},
        {QKeySequence::MoveToNextWord, CaretMove::NextWord, false},
        {QKeySequence::MoveToPreviousWord, CaretMove::PreviousWord, false},
        {QKeySequence::SelectNextWord, CaretMove::NextWord, true},
        {QKeySequence::SelectPreviousWord, CaretMove::PreviousWord, true},
        {QKeySequence::MoveToStartOfLine, CaretMove::StartOfLine, false},
        {QKeySequence::MoveToEndOfLine, CaretMove::EndOfLine, false},
        {QKeySequence::SelectStartOfLine, CaretMove::StartOfLine, true},
        {QKeySequence::SelectEndOfLine, CaretMove::EndOfLine, true},
        {QKeySequence::MoveToStartOfBlock, CaretMove::StartOfParagraph, false},
        {QKeySequence::MoveToEndOfBlock, CaretMove::EndOfParagraph, false},
        {QKeySequence::SelectStartOfBlock, CaretMove::StartOfParagraph, true},
        {QKeySequence::SelectEndOfBlock, CaretMove::EndOfParagraph, true},
        {QKeySequence::MoveToStartOfDocument, CaretMove::StartOfText, false},
        {QKeySequence::MoveToEndOfDocument, CaretMove::EndOfText, false},
        {QKeySequence::SelectStartOfDocument, CaretMove::StartOfText, true},
        {QKeySequence::SelectEndOfDocument, CaretMove::EndOfText, true},
        {QKeySequence::MoveToNextLine, CaretMove::Down, false},
        {QKeySequence::MoveToPreviousLine, CaretMove::Up, false},
        {QKeySequence::SelectNextLine, CaretMove::Down, true},
        {QKeySequence::SelectPreviousLine, CaretMove::Up, true},
    };

    if (e == QKeySequence::SelectAll) {
        selectAll();
    } else if (e == QKeySequence::Undo) {
        undo();
    } else if (isRedo(e)) {
        redo();
    } else if (e == QKeySequence::Cut) {
        cut();
    } else if (e == QKeySequence::Copy) {
        copy();
    } else if (e == QKeySequence::Paste) {
        paste();
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier)) {
        remove(CaretMove::PreviousCharacter);
    } else if (e == QKeySequence::Delete) {
        remove(CaretMove::NextCharacter);
    } else if (e == QKeySequence::DeleteEndOfWord) {
        remove(CaretMove::NextWord);
    } else if (e == QKeySequence::DeleteStartOfWord) {
        remove(CaretMove::PreviousWord);
    } else if (e == QKeySequence::DeleteEndOfLine) {
        remove(cursorPosition() == m_editor.paragraphEndOf(cursorPosition())
                   ? CaretMove::NextCharacter
                   : CaretMove::EndOfParagraph);
    } else if (e == QKeySequence::InsertParagraphSeparator ||
               e == QKeySequence::InsertLineSeparator) {
        reflect(m_editor.insertBreak());
    } else if (e == QKeySequence::MoveToNextPage || e == QKeySequence::SelectNextPage) {
        pageUpDown(true, e == QKeySequence::SelectNextPage);
    } else if (e == QKeySequence::MoveToPreviousPage || e == QKeySequence::SelectPreviousPage) {
        pageUpDown(false, e == QKeySequence::SelectPreviousPage);
    } else {
        for (const KeyMove& entry : moves) {
            if (e == entry.key) {
                moveCursor(entry.move, entry.keepAnchor);
                return true;
            }
        }
        if (!isAcceptableInput(e)) {
            return false;
        }
        reflect(m_editor.type(e->text()));
    }
    return true;
}

// ---- input methods --------------------------------------------------------------------------

void FastTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                       event->preeditString() != m_preedit;
    const qsizetype oldCursor = cursorPosition();
    const qsizetype oldAnchor = anchorPosition();
    if (input && hasSelection()) {
        reflect(m_editor.remove(CaretMove::NextCharacter));
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        m_preedit.clear();
        reflect(m_editor.commitInput(event->replacementStart(), event->replacementLength(),
                                     event->commitString()));
    }
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            m_editor.select(attribute.start, attribute.start + attribute.length);
        }
    }
    reflect(TextChange::from(oldCursor, oldAnchor));
}

QVariant FastTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods see the caret's paragraph, at most a few hundred characters each side.
    constexpr qsizetype reach = 512;
    const qsizetype first =
        std::max(m_editor.paragraphStartOf(cursorPosition()), cursorPosition() - reach);
    const qsizetype last =
        std::min(m_editor.paragraphEndOf(cursorPosition()), cursorPosition() + reach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(cursorPosition() - first);
    case Qt::ImAnchorPosition:
        return int(std::clamp(anchorPosition(), first, last) - first);
    case Qt::ImSurroundingText:
        return text().mid(first, last - first);
    case Qt::ImCurrentSelection: {
        const qsizetype start = std::clamp(m_editor.selectionStart(), first, last);
        const qsizetype end = std::clamp(m_editor.selectionEnd(), first, last);
        return text().mid(start, end - start);
    }
    case Qt::ImTextBeforeCursor:
        return text().mid(first, cursorPosition() - first);
    case Qt::ImTextAfterCursor:
        return text().mid(cursorPosition(), last - cursorPosition());
    case Qt::ImHints:
        return int(inputMethodHints());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

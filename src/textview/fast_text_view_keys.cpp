#include "fast_text_view.h"
#include "key_matches.h"

#include <textview/buffer/line_breaks.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace {

// What other programs get from the clipboard: plain text with LF line breaks.
QString withLf(QString text)
{
    // The pair goes first: replacing lone CRs before it would turn one CR LF into two line breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

// Redo is Ctrl+Shift+Z and Ctrl+Y on every desktop, whatever the platform's own table says.
bool isRedo(const QKeyEvent* event)
{
    // The modifiers are compared as a whole, so Ctrl+Alt+Y is not taken for Ctrl+Y.
    return event->matches(QKeySequence::Redo) ||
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
    const QChar c = text.at(0);
    // The joiners and the bidirectional marks (Format, not printable) are text too: Persian and
    // Indic scripts and emoji sequences need them. They come before the test of the modifiers,
    // as some layouts type them with Ctrl+Shift.
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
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
    // Only some platforms, X11 among them, have a clipboard for the current selection. An empty
    // selection leaves its contents alone, so moving the caret does not wipe what was selected
    // before.
    if (hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(withLf(selectedText()), QClipboard::Selection);
    }
}

// ---- moving ---------------------------------------------------------------------------------

qsizetype FastTextView::verticalTarget(qsizetype from, bool down) const
{
    const qsizetype lineStart = lines().lineStartOf(from);
    const qsizetype other = down ? lines().nextLine(lineStart) : lines().previousLine(lineStart);
    // There is no line that way: the caret is on the first or the last one. Callers take -1 as a
    // sign to stay.
    if (other < 0) {
        return -1;
    }
    // Aiming at the remembered x rather than the caret's own lets the caret pass through a short
    // line and come back to its old column on the next long one.
    const qreal x = m_desiredX >= 0 ? m_desiredX : cursorX(from);
    return positionInLine(other, x);
}

bool FastTextView::moveCursor(CaretMove move, bool keepAnchor)
{
    const bool vertical = move == CaretMove::Up || move == CaretMove::Down;
    TextChange change;
    if (vertical) {
        // The target is found before anything is changed, so Up on the first line returns false
        // with caret, selection and m_desiredX as they were.
        const qsizetype to = verticalTarget(cursorPosition(), move == CaretMove::Down);
        if (to < 0) {
            return false;
        }
        // Only the first of a series of vertical moves sets the x; the later ones go on using it.
        if (m_desiredX < 0) {
            m_desiredX = cursorX(cursorPosition());
        }
        change = m_editor.moveTo(to, keepAnchor);
    } else {
        change = m_editor.move(move, keepAnchor);
        // A sideways move ends the series, so the next Up or Down starts from the caret's new x.
        m_desiredX = -1;
    }
    // The x is put back after reflect(), so that whatever reflect() does to it, a second Down
    // still aims at the same column.
    const qreal keepX = m_desiredX;
    reflect(change);
    m_desiredX = keepX;
    if (keepAnchor) {
        setPrimarySelection();
    }
    return true;
}

// Walks line by line until the steps cover the viewport's height, then takes one step back so that
// a line of the old page stays in view. With lines of 20 and a viewport of 100, five steps reach
// 100 and the caret moves four lines.
void FastTextView::pageUpDown(bool down, bool keepAnchor)
{
    const qreal height = lineHeight();
    const qreal page = viewport()->height();
    // Set before the loop, so that every verticalTarget() call below aims at the same x instead of
    // drifting with each shorter line.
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
    // If the text ended first, there is no step back and the caret stays on the first or last
    // line. With a viewport of no height the loop does not run, and there is no step to take back.
    if (more && moved > 0) {
        position = verticalTarget(position, !down);
        --moved;
    }
    // The view scrolls by as many lines as the caret moves, so the caret keeps its height on the
    // screen as far as the text leaves room to scroll.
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
    // Without a selection the clipboard keeps what it holds.
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(withLf(selectedText()));
    }
}

void FastTextView::cut()
{
    // remove(NextCharacter) takes out the selection when there is one. Without this check, Cut
    // with nothing selected would delete the character after the caret.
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
    // The clipboard may offer no data at all, or only something like an image; the text then stays
    // unchanged.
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

// Who owns which key. Each kind of box keeps its keys in one table: the text view's below, and
// LineView's (line_view.cpp), tried before it in a one-line box. The find bar (find_bar.cpp)
// filters the keys ahead of both: Ctrl+F, F3 and Shift+F3 in a box it is attached to; Return,
// Enter, F3 (each with or without Shift), Escape and Alt+C in its own Find box. The windows own
// the rest as shortcuts: the main window Escape, only while a press runs (it cancels the press),
// and Ctrl+O; the WSDL window Escape (it cancels the reading, or closes the window); the help
// windows Escape and Ctrl+W (they close). So Escape is no box's key: in the Find box it closes
// the bar, anywhere else it goes to the window. Tab and Shift+Tab are the window's: they move
// the focus.
//
// Every key of the text view, in the order they are tried: what it does, and whether it wins
// over the window's shortcuts (claimed). Rows that do nothing only claim their key for the rows
// that act on it.
const std::vector<FastTextView::KeyRule>& FastTextView::keyRules()
{
    using namespace KeyMatches;
    using K = QKeySequence;
    using V = FastTextView;
    static const std::vector<KeyRule> rules = {
        {is<K::SelectAll>, true, [](V& v, const QKeyEvent*) { v.selectAll(); }},
        {is<K::Undo>, true, [](V& v, const QKeyEvent*) { v.undo(); }},
        {isRedo, true, [](V& v, const QKeyEvent*) { v.redo(); }},
        {is<K::Cut>, true, [](V& v, const QKeyEvent*) { v.cut(); }},
        {is<K::Copy>, true, [](V& v, const QKeyEvent*) { v.copy(); }},
        {is<K::Paste>, true, [](V& v, const QKeyEvent*) { v.paste(); }},
        {[](const QKeyEvent* e) {
             return e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier);
         },
         true, [](V& v, const QKeyEvent*) { v.remove(CaretMove::PreviousCharacter); }},
        {is<K::Delete>, true, [](V& v, const QKeyEvent*) { v.remove(CaretMove::NextCharacter); }},
        {is<K::DeleteEndOfWord>, false,
         [](V& v, const QKeyEvent*) { v.remove(CaretMove::NextWord); }},
        {is<K::DeleteStartOfWord>, false,
         [](V& v, const QKeyEvent*) { v.remove(CaretMove::PreviousWord); }},
        {is<K::DeleteEndOfLine>, false,
         [](V& v, const QKeyEvent*) {
             v.remove(v.cursorPosition() == v.m_editor.paragraphEndOf(v.cursorPosition())
                          ? CaretMove::NextCharacter
                          : CaretMove::EndOfParagraph);
         }},
        {is<K::InsertParagraphSeparator>, false,
         [](V& v, const QKeyEvent*) { v.reflect(v.m_editor.insertBreak()); }},
        {is<K::InsertLineSeparator>, false,
         [](V& v, const QKeyEvent*) { v.reflect(v.m_editor.insertBreak()); }},
        {is<K::MoveToNextPage>, false, [](V& v, const QKeyEvent*) { v.pageUpDown(true, false); }},
        {is<K::SelectNextPage>, false, [](V& v, const QKeyEvent*) { v.pageUpDown(true, true); }},
        {is<K::MoveToPreviousPage>, false,
         [](V& v, const QKeyEvent*) { v.pageUpDown(false, false); }},
        {is<K::SelectPreviousPage>, false,
         [](V& v, const QKeyEvent*) { v.pageUpDown(false, true); }},
        {is<K::MoveToNextChar>, false, moveBy<CaretMove::NextCharacter, false>},
        {is<K::MoveToPreviousChar>, false, moveBy<CaretMove::PreviousCharacter, false>},
        {is<K::SelectNextChar>, false, moveBy<CaretMove::NextCharacter, true>},
        {is<K::SelectPreviousChar>, false, moveBy<CaretMove::PreviousCharacter, true>},
        {is<K::MoveToNextWord>, false, moveBy<CaretMove::NextWord, false>},
        {is<K::MoveToPreviousWord>, false, moveBy<CaretMove::PreviousWord, false>},
        {is<K::SelectNextWord>, false, moveBy<CaretMove::NextWord, true>},
        {is<K::SelectPreviousWord>, false, moveBy<CaretMove::PreviousWord, true>},
        {is<K::MoveToStartOfLine>, false, moveBy<CaretMove::StartOfLine, false>},
        {is<K::MoveToEndOfLine>, false, moveBy<CaretMove::EndOfLine, false>},
        {is<K::SelectStartOfLine>, false, moveBy<CaretMove::StartOfLine, true>},
        {is<K::SelectEndOfLine>, false, moveBy<CaretMove::EndOfLine, true>},
        {is<K::MoveToStartOfBlock>, false, moveBy<CaretMove::StartOfParagraph, false>},
        {is<K::MoveToEndOfBlock>, false, moveBy<CaretMove::EndOfParagraph, false>},
        {is<K::SelectStartOfBlock>, false, moveBy<CaretMove::StartOfParagraph, true>},
        {is<K::SelectEndOfBlock>, false, moveBy<CaretMove::EndOfParagraph, true>},
        {is<K::MoveToStartOfDocument>, false, moveBy<CaretMove::StartOfText, false>},
        {is<K::MoveToEndOfDocument>, false, moveBy<CaretMove::EndOfText, false>},
        {is<K::SelectStartOfDocument>, false, moveBy<CaretMove::StartOfText, true>},
        {is<K::SelectEndOfDocument>, false, moveBy<CaretMove::EndOfText, true>},
        {is<K::MoveToNextLine>, false, moveBy<CaretMove::Down, false>},
        {is<K::MoveToPreviousLine>, false, moveBy<CaretMove::Up, false>},
        {is<K::SelectNextLine>, false, moveBy<CaretMove::Down, true>},
        {is<K::SelectPreviousLine>, false, moveBy<CaretMove::Up, true>},
        {isAcceptableInput, true,
         [](V& v, const QKeyEvent* e) { v.reflect(v.m_editor.type(e->text())); }},
        // The caret keys with any modifiers, and Backspace, belong to the box whatever they do.
        {anyWith<Qt::Key_Home>, true, nullptr},
        {anyWith<Qt::Key_End>, true, nullptr},
        {anyWith<Qt::Key_Backspace>, true, nullptr},
        {anyWith<Qt::Key_Left>, true, nullptr},
        {anyWith<Qt::Key_Right>, true, nullptr},
        {anyWith<Qt::Key_Up>, true, nullptr},
        {anyWith<Qt::Key_Down>, true, nullptr},
    };
    return rules;
}

const std::vector<FastTextView::KeyRule>& FastTextView::ownKeyRules() const
{
    static const std::vector<KeyRule> none;
    return none;
}

bool FastTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The box's own keys win over shortcuts of the window.
        const auto* key = static_cast<QKeyEvent*>(event);
        for (const KeyRule& rule : ownKeyRules()) {
            if (rule.matches(key)) {
                if (rule.claimed) {
                    event->accept();
                    return true;
                }
                return QAbstractScrollArea::event(event);
            }
        }
        for (const KeyRule& rule : keyRules()) {
            if (rule.claimed && rule.matches(key)) {
                event->accept();
                return true;
            }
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
        // An ignored key press goes on to the parent widget, which is how the window gets the keys
        // that the box has no action for.
        event->ignore();
    }
}

bool FastTextView::handleKey(QKeyEvent* event)
{
    for (const KeyRule& rule : ownKeyRules()) {
        if (rule.matches(event)) {
            if (rule.act == nullptr) {
                return false;
            }
            rule.act(*this, event);
            return true;
        }
    }
    for (const KeyRule& rule : keyRules()) {
        if (rule.act != nullptr && rule.matches(event)) {
            rule.act(*this, event);
            return true;
        }
    }
    return false;
}

// ---- input methods --------------------------------------------------------------------------

void FastTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // An event that repeats the composition already shown and commits nothing is not input, so it
    // leaves the selection in place.
    const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                       event->preeditString() != m_preedit;
    // Taken before any edit, for the last reflect() to compare with.
    const qsizetype oldCursor = cursorPosition();
    const qsizetype oldAnchor = anchorPosition();
    // Composed text replaces the selection just as typed text does, and the selection goes as soon
    // as composing starts, not only at the commit.
    if (input && hasSelection()) {
        reflect(m_editor.remove(CaretMove::NextCharacter));
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // Cleared before reflect(), so that the old composition is not still there beside the text
        // committed from it.
        m_preedit.clear();
        reflect(m_editor.commitInput(event->replacementStart(), event->replacementLength(),
                                     event->commitString()));
    }
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    // The caret stands after the composition unless a Cursor attribute below places it elsewhere.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            m_editor.select(attribute.start, attribute.start + attribute.length);
        }
    }
    // Covers the event as a whole, from the old caret and anchor. It runs even when only the
    // composition changed, or when select() moved the selection above without a reflect() of its
    // own.
    reflect(TextChange::from(oldCursor, oldAnchor));
}

QVariant FastTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods see the caret's paragraph, at most a few hundred characters each side.
    constexpr qsizetype reach = 512;
    // The paragraph's start and end only as far as the reach: a long line is not read whole.
    const qsizetype lowest = std::max<qsizetype>(cursorPosition() - reach, 0);
    // Goes back from the caret to just after the nearest break, or to the reach: with the caret at
    // 2000 and no break near, it stops at 1488.
    qsizetype first = cursorPosition();
    while (first > lowest && !LineBreaks::isBreak(text()[first - 1])) {
        --first;
    }
    const qsizetype last = LineBreaks::nextBreak(text(), cursorPosition(),
                                                 std::min(text().size(), cursorPosition() + reach));
    // Positions are given relative to first, where the surrounding text begins, so that the two
    // fit together: with first at 1900, a caret at 2000 is reported as 100.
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
        // The anchor of a long selection may lie outside the stretch that input methods see, and
        // is then reported at its nearer edge.
        return int(std::clamp(anchorPosition(), first, last) - first);
    case Qt::ImSurroundingText:
        return text().mid(first, last - first);
    // The selection is cut to the same stretch, so selecting all of a large text does not copy all
    // of it for an input method.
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

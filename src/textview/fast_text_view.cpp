#include "fast_text_view.h"

#include "fast_text_view_accessible.h"

#include <textview/model/text_boundaries.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The margin around the text, as in Qt's own boxes.
constexpr qreal margin = 4;

// Line breaks that come in from the keyboard, the clipboard or an input method become CR LF.
QString withCrLf(const QString& text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar::LineSeparator) &&
        !text.contains(QChar::ParagraphSeparator)) {
        return text;
    }
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            result += u"\r\n";
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            result += u"\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

// What other programs get from the clipboard: plain text with LF line breaks.
QString withLf(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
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

FastTextView::FastTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    FastTextViewAccessible::install();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression, false);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setInputMethodHints(Qt::ImhMultiLine);
    m_lines.setFont(font());
    textWidthChanged();
}

FastTextView::~FastTextView() = default;

void FastTextView::setText(const QString& text)
{
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    m_lines.setText(text);
    m_cursor = m_anchor = 0;
    m_top = 0;
    m_desiredX = -1;
    m_preedit.clear();
    m_history.clear();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, QString(), QString());
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT textChanged();
    afterCursorChange(oldCursor, oldAnchor);
}

QString FastTextView::selectedText() const
{
    const qsizetype start = std::min(m_cursor, m_anchor);
    return text().mid(start, std::max(m_cursor, m_anchor) - start);
}

qsizetype FastTextView::snap(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, text().size());
    if (position > 0 && position < text().size() && text()[position - 1] == u'\r' &&
        text()[position] == u'\n') {
        --position;
    }
    return position;
}

void FastTextView::setSelection(qsizetype anchor, qsizetype cursor)
{
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    m_anchor = snap(anchor);
    m_cursor = snap(cursor);
    m_desiredX = -1;
    ensureCursorVisible();
    afterCursorChange(oldCursor, oldAnchor);
}

void FastTextView::replaceRange(qsizetype start, qsizetype end, const QString& text)
{
    start = snap(start);
    end = snap(std::max(start, end));
    edit(start, end, text, TextEdit::Kind::Other);
}

qsizetype FastTextView::paragraphStartOf(qsizetype position) const
{
    return m_lines.paragraphStart(m_lines.paragraphOf(position));
}

qsizetype FastTextView::paragraphEndOf(qsizetype position) const
{
    return m_lines.paragraphEnd(m_lines.paragraphOf(position));
}

// ---- geometry -------------------------------------------------------------------------------

qreal FastTextView::lineHeight() const
{
    return QFontMetricsF(font()).lineSpacing();
}

int FastTextView::fullyVisibleLines() const
{
    return std::max(1, int((viewport()->height() - margin) / lineHeight()));
}

void FastTextView::textWidthChanged()
{
    m_lines.setWidth(std::max<qreal>(viewport()->width() - 2 * margin, 1));
    m_top = m_lines.lineStartOf(std::min(m_top, text().size()));
}

void FastTextView::prepareLayout(QTextLayout& layout, qsizetype lineStart, qsizetype lineEnd,
                                 bool withPreedit) const
{
    layout.setText(text().mid(lineStart, lineEnd - lineStart));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(80);
    layout.setTextOption(option);
    if (withPreedit && !m_preedit.isEmpty() && m_cursor >= lineStart && m_cursor <= lineEnd) {
        layout.setPreeditArea(int(m_cursor - lineStart), m_preedit);
    }
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

qreal FastTextView::cursorX(qsizetype position) const
{
    const qsizetype lineStart = m_lines.lineStartOf(position);
    QTextLayout layout;
    prepareLayout(layout, lineStart, m_lines.lineEnd(lineStart), false);
    return layout.lineAt(0).cursorToX(int(position - lineStart));
}

qsizetype FastTextView::positionInLine(qsizetype lineStart, qreal x) const
{
    const qsizetype lineEnd = m_lines.lineEnd(lineStart);
    QTextLayout layout;
    prepareLayout(layout, lineStart, lineEnd, false);
    qsizetype position = lineStart + layout.lineAt(0).xToCursor(x);
    const bool wrapped = lineEnd < paragraphEndOf(lineStart);
    // The end of a wrapped line is the next line's start: keep the caret on this line.
    if (wrapped && position >= lineEnd && lineEnd > lineStart && text()[lineEnd - 1].isSpace()) {
        position = lineEnd - 1;
    }
    return position;
}

std::optional<qsizetype> FastTextView::lineIndexOnScreen(qsizetype lineStart) const
{
    const qsizetype reach = fullyVisibleLines() + 2;
    qsizetype line = m_top;
    for (qsizetype i = 0; i <= reach && line >= 0; ++i) {
        if (line == lineStart) {
            return i;
        }
        if (line > lineStart) {
            break;
        }
        line = m_lines.nextLine(line);
    }
    line = m_top;
    for (qsizetype i = 0; i >= -reach && line >= 0; --i) {
        if (line == lineStart) {
            return i;
        }
        if (line < lineStart) {
            break;
        }
        line = m_lines.previousLine(line);
    }
    return std::nullopt;
}

QRect FastTextView::cursorRect(qsizetype position) const
{
    position = snap(position);
    const qsizetype lineStart = m_lines.lineStartOf(position);
    const std::optional<qsizetype> index = lineIndexOnScreen(lineStart);
    const qreal height = lineHeight();
    const qreal y = index ? margin + qreal(*index) * height : -2 * height;
    const qreal x = margin + cursorX(position);
    return QRectF(x, y, 1, height).toAlignedRect();
}

qsizetype FastTextView::positionAt(QPoint point) const
{
    const qsizetype wanted =
        std::max<qsizetype>(0, qsizetype(std::floor((point.y() - margin) / lineHeight())));
    qsizetype line = m_top;
    for (qsizetype i = 0; i < wanted; ++i) {
        const qsizetype next = m_lines.nextLine(line);
        if (next < 0) {
            return paragraphEndOf(line) == text().size() ? positionInLine(line, point.x() - margin)
                                                         : positionInLine(line, 1e9);
        }
        line = next;
    }
    return positionInLine(line, point.x() - margin);
}

// ---- painting -------------------------------------------------------------------------------

void FastTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const qreal height = lineHeight();
    const qsizetype selectionStart = std::min(m_cursor, m_anchor);
    const qsizetype selectionEnd = std::max(m_cursor, m_anchor);
    const bool caretVisible = hasFocus() && m_caretShown;
    const qsizetype caretLine = m_lines.lineStartOf(m_cursor);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    painter.setPen(palette().color(QPalette::Text));

    qreal y = margin;
    for (qsizetype line = m_top; line >= 0 && y < viewport()->height();
         line = m_lines.nextLine(line), y += height) {
        const qsizetype end = m_lines.lineEnd(line);
        QTextLayout layout;
        const bool preeditHere = line == caretLine && !m_preedit.isEmpty();
        prepareLayout(layout, line, end, preeditHere);
        QList<QTextLayout::FormatRange> formats;
        if (selectionStart < end && selectionEnd > line) {
            const qsizetype from = std::max(selectionStart, line) - line;
            const qsizetype to = std::min(selectionEnd, end) - line;
            formats.append({int(from), int(to - from), selected});
        }
        if (preeditHere) {
            const int at = int(m_cursor - line);
            for (const QInputMethodEvent::Attribute& attribute : m_preeditAttributes) {
                if (attribute.type == QInputMethodEvent::TextFormat) {
                    const QTextCharFormat format =
                        attribute.value.value<QTextFormat>().toCharFormat();
                    if (format.isValid()) {
                        formats.append({at + attribute.start, attribute.length, format});
                    }
                }
            }
        }
        layout.draw(&painter, QPointF(margin, y), formats);
        if (caretVisible && line == caretLine) {
            const int at = int(m_cursor - line) + (preeditHere ? m_preeditCursor : 0);
            layout.drawCursor(&painter, QPointF(margin, y), at, 1);
        }
    }
}

// ---- scrolling ------------------------------------------------------------------------------

bool FastTextView::canScrollDown(qsizetype top) const
{
    // The last line stops at the bottom edge.
    qsizetype line = top;
    for (int i = 0; i < fullyVisibleLines(); ++i) {
        line = m_lines.nextLine(line);
        if (line < 0) {
            return false;
        }
    }
    return true;
}

void FastTextView::scrollLines(qsizetype lines)
{
    const qsizetype old = m_top;
    for (; lines > 0 && canScrollDown(m_top); --lines) {
        m_top = m_lines.nextLine(m_top);
    }
    for (; lines < 0; ++lines) {
        const qsizetype previous = m_lines.previousLine(m_top);
        if (previous < 0) {
            break;
        }
        m_top = previous;
    }
    if (m_top != old) {
        viewport()->update();
        if (hasFocus()) {
            updateMicroFocus();
        }
    }
}

void FastTextView::scrollContentsBy(int, int) {}

void FastTextView::ensureCursorVisible()
{
    const qsizetype lineStart = m_lines.lineStartOf(m_cursor);
    const std::optional<qsizetype> index = lineIndexOnScreen(lineStart);
    const int visible = fullyVisibleLines();
    if (index && *index >= 0 && *index < visible) {
        return;
    }
    if (index && *index < 0) {
        m_top = lineStart;
    } else if (index && *index < visible + 2) {
        scrollLines(*index - visible + 1);
    } else {
        // Far away: show the caret's line at the bottom.
        m_top = lineStart;
        for (int i = 1; i < visible; ++i) {
            const qsizetype previous = m_lines.previousLine(m_top);
            if (previous < 0) {
                break;
            }
            m_top = previous;
        }
    }
    viewport()->update();
}

void FastTextView::wheelEvent(QWheelEvent* event)
{
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    scrollLines(-qsizetype(steps) * QApplication::wheelScrollLines());
    event->accept();
}

void FastTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    textWidthChanged();
}

void FastTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_lines.setFont(font());
        textWidthChanged();
        viewport()->update();
    }
}

// ---- the caret ------------------------------------------------------------------------------

void FastTextView::restartBlinking()
{
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash >= 2) {
        m_blink.start(flash / 2, this);
    } else {
        m_blink.stop();
    }
}

void FastTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    } else if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void FastTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
    viewport()->update();
}

void FastTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

void FastTextView::afterCursorChange(qsizetype oldCursor, qsizetype oldAnchor)
{
    restartBlinking();
    viewport()->update();
    if (hasFocus()) {
        updateMicroFocus();
    }
    if (m_cursor != oldCursor) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, int(m_cursor));
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT cursorPositionChanged();
    }
    const bool hadSelection = oldCursor != oldAnchor;
    if ((hadSelection || hasSelection()) && (m_cursor != oldCursor || m_anchor != oldAnchor)) {
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(this, int(std::min(m_cursor, m_anchor)),
                                                int(std::max(m_cursor, m_anchor)));
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT selectionChanged();
    }
}

void FastTextView::setCursor(qsizetype position, bool keepAnchor)
{
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    m_cursor = snap(position);
    if (!keepAnchor) {
        m_anchor = m_cursor;
    }
    ensureCursorVisible();
    afterCursorChange(oldCursor, oldAnchor);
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
    const qsizetype lineStart = m_lines.lineStartOf(from);
    const qsizetype other = down ? m_lines.nextLine(lineStart) : m_lines.previousLine(lineStart);
    if (other < 0) {
        return -1;
    }
    const qreal x = m_desiredX >= 0 ? m_desiredX : cursorX(from);
    return positionInLine(other, x);
}

qsizetype FastTextView::target(Move move, qsizetype from) const
{
    const QStringView all(text());
    const qsizetype first = paragraphStartOf(from);
    const qsizetype last = paragraphEndOf(from);
    const QStringView paragraph = all.sliced(first, last - first);
    const qsizetype at = from - first;
    switch (move) {
    case Move::NextCharacter:
        if (from >= last) {
            const qsizetype index = m_lines.paragraphOf(from);
            return index + 1 < m_lines.paragraphCount() ? m_lines.paragraphStart(index + 1) : from;
        }
        return first + TextBoundaries::nextCharacter(paragraph, at);
    case Move::PreviousCharacter:
        if (from == first) {
            return from == 0 ? 0 : m_lines.paragraphEnd(m_lines.paragraphOf(from) - 1);
        }
        return first + TextBoundaries::previousCharacter(paragraph, at);
    case Move::NextWord:
        if (from >= last) {
            return target(Move::NextCharacter, from);
        }
        return first + TextBoundaries::nextWord(paragraph, at);
    case Move::PreviousWord:
        if (from == first) {
            return target(Move::PreviousCharacter, from);
        }
        return first + TextBoundaries::previousWord(paragraph, at);
    case Move::StartOfLine:
        return m_lines.lineStartOf(from);
    case Move::EndOfLine: {
        const qsizetype lineEnd = m_lines.lineEnd(m_lines.lineStartOf(from));
        if (lineEnd < last && lineEnd > first && all[lineEnd - 1].isSpace()) {
            return lineEnd - 1;
        }
        return lineEnd;
    }
    case Move::StartOfParagraph:
        return first;
    case Move::EndOfParagraph:
        return last;
    case Move::StartOfText:
        return 0;
    case Move::EndOfText:
        return all.size();
    case Move::Up:
    case Move::Down:
        return verticalTarget(from, move == Move::Down);
    }
    return from;
}

bool FastTextView::moveCursor(Move move, bool keepAnchor)
{
    qsizetype to;
    if (!keepAnchor && hasSelection() &&
        (move == Move::NextCharacter || move == Move::PreviousCharacter)) {
        // An arrow with a selection goes to the selection's edge.
        to = move == Move::NextCharacter ? std::max(m_cursor, m_anchor)
                                         : std::min(m_cursor, m_anchor);
    } else {
        to = target(move, m_cursor);
    }
    if (to < 0) {
        return false;
    }
    const bool vertical = move == Move::Up || move == Move::Down;
    if (vertical && m_desiredX < 0) {
        m_desiredX = cursorX(m_cursor);
    }
    const qreal keepX = m_desiredX;
    setCursor(to, keepAnchor);
    m_desiredX = vertical ? keepX : -1;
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
        m_desiredX = cursorX(m_cursor);
    }
    const qreal keepX = m_desiredX;
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    qsizetype position = m_cursor;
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
    m_cursor = position;
    if (!keepAnchor) {
        m_anchor = m_cursor;
    }
    ensureCursorVisible();
    m_desiredX = keepX;
    afterCursorChange(oldCursor, oldAnchor);
    if (keepAnchor) {
        setPrimarySelection();
    }
}

// ---- editing --------------------------------------------------------------------------------

void FastTextView::notifyTextChange(qsizetype position, const QString& removed,
                                    const QString& inserted)
{
    if (!QAccessible::isActive()) {
        return;
    }
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(this, int(position), removed, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, int(position), removed);
        QAccessible::updateAccessibility(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, int(position), inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void FastTextView::apply(qsizetype position, qsizetype length, const QString& inserted)
{
    const QString removed = text().mid(position, length);
    m_lines.replace(position, length, inserted);
    const qsizetype delta = inserted.size() - length;
    if (m_top > position) {
        m_top = m_top >= position + length ? m_top + delta : position;
    }
    m_top = m_lines.lineStartOf(std::min(m_top, text().size()));
    notifyTextChange(position, removed, inserted);
}

void FastTextView::edit(qsizetype start, qsizetype end, QString inserted, TextEdit::Kind kind)
{
    if (start == end && inserted.isEmpty()) {
        return;
    }
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    TextEdit step{start, text().mid(start, end - start), inserted, kind};
    apply(start, end - start, inserted);
    m_history.record(std::move(step));
    m_cursor = m_anchor = start + inserted.size();
    m_desiredX = -1;
    ensureCursorVisible();
    viewport()->update();
    Q_EMIT textChanged();
    afterCursorChange(oldCursor, oldAnchor);
}

void FastTextView::insertTyped(const QString& typed, TextEdit::Kind kind)
{
    const QString inserted = withCrLf(typed);
    if (hasSelection()) {
        m_history.close();
        edit(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), inserted, kind);
        return;
    }
    edit(m_cursor, m_cursor, inserted, kind);
}

void FastTextView::removeOrSelection(Move move)
{
    m_desiredX = -1; // even when there is nothing to remove, as in Qt's box
    if (hasSelection()) {
        m_history.close();
        edit(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), QString(),
             TextEdit::Kind::Other);
        return;
    }
    qsizetype other;
    if (move == Move::PreviousCharacter) {
        // Backspace takes one code point (a mark after its letter goes alone).
        const qsizetype first = paragraphStartOf(m_cursor);
        other = m_cursor == first ? target(Move::PreviousCharacter, m_cursor)
                                  : first + TextBoundaries::previousCodePoint(
                                                QStringView(text()).sliced(first, m_cursor - first),
                                                m_cursor - first);
    } else {
        other = target(move, m_cursor);
    }
    const qsizetype start = std::min(m_cursor, other);
    const qsizetype end = std::max(m_cursor, other);
    const bool single = move == Move::PreviousCharacter || move == Move::NextCharacter;
    if (!single) {
        m_history.close();
    }
    edit(start, end, QString(), single ? TextEdit::Kind::Removal : TextEdit::Kind::Other);
}

void FastTextView::undo()
{
    if (!m_history.canUndo()) {
        return;
    }
    const TextEdit& step = m_history.undo();
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    apply(step.position, step.inserted.size(), step.removed);
    m_history.close();
    m_cursor = m_anchor = step.position + step.removed.size();
    m_desiredX = -1;
    ensureCursorVisible();
    Q_EMIT textChanged();
    afterCursorChange(oldCursor, oldAnchor);
}

void FastTextView::redo()
{
    if (!m_history.canRedo()) {
        return;
    }
    const TextEdit& step = m_history.redo();
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    apply(step.position, step.removed.size(), step.inserted);
    m_cursor = m_anchor = step.position + step.inserted.size();
    m_desiredX = -1;
    ensureCursorVisible();
    Q_EMIT textChanged();
    afterCursorChange(oldCursor, oldAnchor);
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
        removeOrSelection(Move::NextCharacter);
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
    m_history.close();
    insertTyped(source->text(), TextEdit::Kind::Other);
    m_history.close();
}

void FastTextView::selectAll()
{
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    m_anchor = 0;
    m_cursor = text().size();
    m_desiredX = -1;
    ensureCursorVisible();
    afterCursorChange(oldCursor, oldAnchor);
    setPrimarySelection();
}

// ---- keys -----------------------------------------------------------------------------------

bool FastTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The box's own keys win over shortcuts of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::Paste || key == QKeySequence::Cut ||
            key == QKeySequence::Undo || key == QKeySequence::Redo ||
            key == QKeySequence::SelectAll || key == QKeySequence::Delete ||
            key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
            key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left ||
            key->key() == Qt::Key_Right || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
            isAcceptableInput(key)) {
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
        Move move;
        bool keepAnchor;
    };
    static const KeyMove moves[] = {
        {QKeySequence::MoveToNextChar, Move::NextCharacter, false},
        {QKeySequence::MoveToPreviousChar, Move::PreviousCharacter, false},
        {QKeySequence::SelectNextChar, Move::NextCharacter, true},
        {QKeySequence::SelectPreviousChar, Move::PreviousCharacter, true},
        {QKeySequence::MoveToNextWord, Move::NextWord, false},
        {QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
        {QKeySequence::SelectNextWord, Move::NextWord, true},
        {QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
        {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
        {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
        {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
        {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
        {QKeySequence::MoveToStartOfBlock, Move::StartOfParagraph, false},
        {QKeySequence::MoveToEndOfBlock, Move::EndOfParagraph, false},
        {QKeySequence::SelectStartOfBlock, Move::StartOfParagraph, true},
        {QKeySequence::SelectEndOfBlock, Move::EndOfParagraph, true},
        {QKeySequence::MoveToStartOfDocument, Move::StartOfText, false},
        {QKeySequence::MoveToEndOfDocument, Move::EndOfText, false},
        {QKeySequence::SelectStartOfDocument, Move::StartOfText, true},
        {QKeySequence::SelectEndOfDocument, Move::EndOfText, true},
        {QKeySequence::MoveToNextLine, Move::Down, false},
        {QKeySequence::MoveToPreviousLine, Move::Up, false},
        {QKeySequence::SelectNextLine, Move::Down, true},
        {QKeySequence::SelectPreviousLine, Move::Up, true},
    };

    if (e == QKeySequence::SelectAll) {
        selectAll();
    } else if (e == QKeySequence::Undo) {
        undo();
    } else if (e == QKeySequence::Redo) {
        redo();
    } else if (e == QKeySequence::Cut) {
        cut();
    } else if (e == QKeySequence::Copy) {
        copy();
    } else if (e == QKeySequence::Paste) {
        paste();
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier)) {
        removeOrSelection(Move::PreviousCharacter);
    } else if (e == QKeySequence::Delete) {
        removeOrSelection(Move::NextCharacter);
    } else if (e == QKeySequence::DeleteEndOfWord) {
        removeOrSelection(Move::NextWord);
    } else if (e == QKeySequence::DeleteStartOfWord) {
        removeOrSelection(Move::PreviousWord);
    } else if (e == QKeySequence::DeleteEndOfLine) {
        removeOrSelection(m_cursor == paragraphEndOf(m_cursor) ? Move::NextCharacter
                                                               : Move::EndOfParagraph);
    } else if (e == QKeySequence::InsertParagraphSeparator ||
               e == QKeySequence::InsertLineSeparator) {
        m_history.close();
        insertTyped(u"\r\n"_s, TextEdit::Kind::Other);
        m_history.close();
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
        insertTyped(e->text(), TextEdit::Kind::Typing);
    }
    return true;
}

// ---- input methods --------------------------------------------------------------------------

void FastTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                       event->preeditString() != m_preedit;
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    if (input && hasSelection()) {
        m_history.close();
        edit(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), QString(),
             TextEdit::Kind::Other);
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // The commit replaces a stretch given relative to the caret; the caret keeps its place
        // in the text around it, or goes after the commit when it stood where it went in.
        const qsizetype caret = m_cursor;
        const qsizetype start = snap(caret + event->replacementStart());
        const qsizetype end = snap(start + event->replacementLength());
        const QString commit = withCrLf(event->commitString());
        m_history.close();
        m_preedit.clear();
        edit(start, end, commit, TextEdit::Kind::Other);
        m_history.close();
        const qsizetype delta = commit.size() - (end - start);
        m_cursor = m_anchor = caret >= end     ? caret + delta
                              : caret >= start ? start + commit.size()
                                               : caret;
    }
    m_preedit = event->preeditString();
    m_preeditAttributes = event->attributes();
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            m_anchor = snap(attribute.start);
            m_cursor = snap(attribute.start + attribute.length);
        }
    }
    ensureCursorVisible();
    viewport()->update();
    afterCursorChange(oldCursor, oldAnchor);
}

QVariant FastTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods see the caret's paragraph, at most a few hundred characters each side.
    constexpr qsizetype reach = 512;
    const qsizetype first = std::max(paragraphStartOf(m_cursor), m_cursor - reach);
    const qsizetype last = std::min(paragraphEndOf(m_cursor), m_cursor + reach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(m_cursor - first);
    case Qt::ImAnchorPosition:
        return int(std::clamp(m_anchor, first, last) - first);
    case Qt::ImSurroundingText:
        return text().mid(first, last - first);
    case Qt::ImCurrentSelection: {
        const qsizetype start = std::clamp(std::min(m_cursor, m_anchor), first, last);
        const qsizetype end = std::clamp(std::max(m_cursor, m_anchor), first, last);
        return text().mid(start, end - start);
    }
    case Qt::ImTextBeforeCursor:
        return text().mid(first, m_cursor - first);
    case Qt::ImTextAfterCursor:
        return text().mid(m_cursor, last - m_cursor);
    case Qt::ImHints:
        return int(inputMethodHints());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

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
        const qsizetype oldCursor = m_cursor;
        const qsizetype oldAnchor = m_anchor;
        const qsizetype paragraph = m_lines.paragraphOf(m_cursor);
        m_anchor = m_lines.paragraphStart(paragraph);
        m_cursor = paragraph + 1 < m_lines.paragraphCount() ? m_lines.paragraphStart(paragraph + 1)
                                                            : m_lines.paragraphEnd(paragraph);
        m_wordDrag = false;
        m_dragging = false;
        afterCursorChange(oldCursor, oldAnchor);
        return;
    }
    m_wordDrag = false;
    m_dragging = true;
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
    const qsizetype position = positionAt(point);
    if (!m_wordDrag) {
        setCursor(position, true);
        return;
    }
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    qsizetype start = 0;
    qsizetype end = 0;
    const qsizetype first = paragraphStartOf(position);
    TextBoundaries::wordAt(QStringView(text()).sliced(first, paragraphEndOf(position) - first),
                           position - first, start, end);
    if (position < m_wordStart) {
        m_anchor = m_wordEnd;
        m_cursor = first + start;
    } else {
        m_anchor = m_wordStart;
        m_cursor = std::max(first + end, m_wordEnd);
    }
    afterCursorChange(oldCursor, oldAnchor);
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
        setCursor(positionAt(event->position().toPoint()), false);
        insertFromMimeData(clipboard->mimeData(QClipboard::Selection));
        return;
    }
    event->ignore();
}

void FastTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    const qsizetype first = paragraphStartOf(position);
    qsizetype start = 0;
    qsizetype end = 0;
    TextBoundaries::wordAt(QStringView(text()).sliced(first, paragraphEndOf(position) - first),
                           position - first, start, end);
    const qsizetype oldCursor = m_cursor;
    const qsizetype oldAnchor = m_anchor;
    m_wordStart = m_anchor = first + start;
    m_wordEnd = m_cursor = first + end;
    m_wordDrag = true;
    m_dragging = true;
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
    afterCursorChange(oldCursor, oldAnchor);
    setPrimarySelection();
}

// ---- context menu ---------------------------------------------------------------------------

QMenu* FastTextView::createStandardContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"qt_edit_menu"_s);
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
    QAction* remove = menu->addAction(QApplication::translate("QWidgetTextControl", "Delete"), this,
                                      [this] { removeOrSelection(Move::NextCharacter); });
    remove->setEnabled(hasSelection());
    menu->addSeparator();
    add(QApplication::translate("QWidgetTextControl", "Select All"), QKeySequence::SelectAll,
        !text().isEmpty(), &FastTextView::selectAll);
    return menu;
}

void FastTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

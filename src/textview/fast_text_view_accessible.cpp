/*
 * Presents a FastTextView to assistive technology through Qt's accessibility interfaces, and its
 * find bar as a tool bar child. Once install has registered the factory, Qt asks that factory for
 * an interface object when a widget of either class is queried. The interface object keeps no text
 * or selection of its own: calls are answered from the view as it is at that moment. Lookups of
 * characters, words or lines go through TextItems over the view's wrapped lines, and pieceOf turns
 * the result into a string with its offsets. The insert, delete and replace calls end in the
 * view's replaceRange, after takesInput has allowed them.
 */
#include "fast_text_view_accessible.h"

#include "fast_text_view.h"
#include "find_bar.h"

#include <textview/model/text_items.h>
#include <textview/model/text_lines.h>

using namespace Qt::StringLiterals;

namespace {

TextItems::Boundary boundaryOf(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return TextItems::Boundary::Character;
    case QAccessible::WordBoundary:
        return TextItems::Boundary::Word;
    case QAccessible::SentenceBoundary:
        return TextItems::Boundary::Sentence;
    case QAccessible::LineBoundary:
        return TextItems::Boundary::Line;
    case QAccessible::ParagraphBoundary:
        return TextItems::Boundary::Paragraph;
    case QAccessible::NoBoundary:
        // No boundary leaves the switch for the return below, which treats the whole text as one
        // piece.
        break;
    }
    return TextItems::Boundary::Whole;
}

// A negative start marks that no item was found. It must be tested before slicing, since sliced
// needs a range inside the text; the caller then gets an empty string, with the item's own offsets
// passed on. An item from 4 to 9 gives the five code units from 4 on.
QString pieceOf(const QString& text, TextItems::Item item, int* startOffset, int* endOffset)
{
    *startOffset = int(item.start);
    *endOffset = int(item.end);
    return item.start < 0 ? QString() : text.sliced(item.start, item.end - item.start);
}

// A bar of controls, not the frame a screen reader takes for a window of its own. It hands the
// focus on to its Find box, which alone says it has it.
class FindBarAccessible : public QAccessibleWidget {
public:
    explicit FindBarAccessible(QWidget* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

// Qt calls this with the object's class name and then with those of its base classes, so a box
// derived from FastTextView also ends up here unless something claims it earlier. Null lets Qt go
// on looking. Qt takes ownership of what is returned.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == u"FastTextView"_s && object != nullptr && object->isWidgetType()) {
        return new FastTextViewAccessible(static_cast<FastTextView*>(object));
    }
    if (className == u"FindBar"_s && object != nullptr && object->isWidgetType()) {
        return new FindBarAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

FastTextViewAccessible::FastTextViewAccessible(FastTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void FastTextViewAccessible::install()
{
    // A static local is initialised once, so repeated calls to install register the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QWidget* FastTextViewAccessible::openBar() const
{
    FindBar* bar = FindBar::of(view());
    // A bar that exists but is hidden counts as none. The child methods below all ask here, so
    // that count, index and hit test agree on whether there is a child.
    return bar != nullptr && bar->isVisible() ? bar : nullptr;
}

int FastTextViewAccessible::childCount() const
{
    return openBar() != nullptr ? 1 : 0;
}

QAccessibleInterface* FastTextViewAccessible::child(int index) const
{
    QWidget* bar = openBar();
    return index == 0 && bar != nullptr ? QAccessible::queryAccessibleInterface(bar) : nullptr;
}

int FastTextViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    QWidget* bar = openBar();
    // Compares the widgets behind the interfaces, not the interface pointers.
    return child != nullptr && bar != nullptr && child->object() == bar ? 0 : -1;
}

QAccessibleInterface* FastTextViewAccessible::childAt(int x, int y) const
{
    QWidget* bar = openBar();
    // The point comes in screen coordinates and is mapped into the bar before the test. Null means
    // that no child is hit and the point belongs to the text object itself.
    if (bar == nullptr || !bar->rect().contains(bar->mapFromGlobal(QPoint(x, y)))) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(bar);
}

FastTextView* FastTextViewAccessible::view() const
{
    // The cast holds because the constructor accepts nothing but a FastTextView.
    return static_cast<FastTextView*>(widget());
}

void* FastTextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each interface is a separate base at its own address inside this object. The cast to that
    // base must happen before the pointer becomes void*, as the receiver can no longer adjust it.
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString FastTextViewAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value) {
        return view()->text();
    }
    return QAccessibleWidget::text(kind);
}

void FastTextViewAccessible::setText(QAccessible::Text kind, const QString& text)
{
    if (kind == QAccessible::Value) {
        if (!view()->isReadOnly()) {
            view()->setText(text);
        }
    } else {
        QAccessibleWidget::setText(kind, text);
    }
}

QAccessible::State FastTextViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !view()->isReadOnly();
    state.readOnly = view()->isReadOnly();
    // Taken from the input method hint, so a box without that hint is reported as having one line.
    state.multiLine = view()->inputMethodHints().testFlag(Qt::ImhMultiLine);
    state.selectableText = true;
    return state;
}

void FastTextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // The anchor may lie after the caret, so the two are put in order: anchor 9 and caret 4 give 4
    // to 9. Without a selection, or for another index, both offsets stay 0.
    if (selectionIndex == 0 && view()->hasSelection()) {
        *startOffset = int(std::min(view()->cursorPosition(), view()->anchorPosition()));
        *endOffset = int(std::max(view()->cursorPosition(), view()->anchorPosition()));
    }
}

int FastTextViewAccessible::selectionCount() const
{
    return view()->hasSelection() ? 1 : 0;
}

void FastTextViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The view has one selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void FastTextViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        // Collapses the selection onto the caret, which stays where it is.
        view()->setSelection(view()->cursorPosition(), view()->cursorPosition());
    }
}

void FastTextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        view()->setSelection(startOffset, endOffset);
    }
}

int FastTextViewAccessible::cursorPosition() const
{
    return int(view()->cursorPosition());
}

void FastTextViewAccessible::setCursorPosition(int position)
{
    view()->setSelection(position, position);
}

QString FastTextViewAccessible::text(int startOffset, int endOffset) const
{
    // A negative start counts as 0, so -3 to 5 gives the first five code units. The length is kept
    // from going negative because mid would take that of -1 as everything up to the end; an end
    // before the start gives an empty string.
    const qsizetype start = std::max<qsizetype>(startOffset, 0);
    return view()->text().mid(start, std::max<qsizetype>(qsizetype(endOffset) - start, 0));
}

int FastTextViewAccessible::characterCount() const
{
    return int(view()->text().size());
}

QRect FastTextViewAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset > view()->text().size()) {
        return QRect();
    }
    const QRect caret = view()->cursorRect(offset);
    int width = 1; // the caret's place after the last character
    if (offset < view()->text().size()) {
        // The width is the distance to the next caret place: carets at 40 and 48 give 8. Where the
        // next place is further left, as at the start of a following line, the difference is
        // negative and the width becomes 1.
        const QRect next = view()->cursorRect(qsizetype(offset) + 1);
        width = std::max(1, next.left() - caret.left());
    }
    const QRect rect(caret.topLeft(), QSize(width, caret.height()));
    // cursorRect answers in viewport coordinates, while assistive technology expects screen
    // coordinates.
    return rect.translated(view()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int FastTextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    return int(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
}

void FastTextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Works through the selection: the anchor goes to startIndex and the caret to endIndex,
    // replacing what was selected before.
    view()->setSelection(startIndex, endIndex);
}

// Reports no attributes and an empty run at offset, also while the text is coloured as XML.
QString FastTextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

bool FastTextViewAccessible::takesInput() const
{
    // A window that holds its boxes (during an exchange) takes their focus first and disables
    // them a moment later: an assistive technology's edit must not reach them meanwhile either.
    return view()->isEnabled() && view()->focusPolicy() != Qt::NoFocus && !view()->isReadOnly();
}

void FastTextViewAccessible::deleteText(int startOffset, int endOffset)
{
    if (takesInput()) {
        // Deleting replaces a range with nothing, and inserting below replaces an empty range, so
        // each is one undo step.
        view()->replaceRange(startOffset, endOffset, QString());
    }
}

void FastTextViewAccessible::insertText(int offset, const QString& text)
{
    if (takesInput()) {
        view()->replaceRange(offset, offset, text);
    }
}

void FastTextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (takesInput()) {
        view()->replaceRange(startOffset, endOffset, text);
    }
}

qsizetype FastTextViewAccessible::position(int offset) const
{
    if (offset == -2) {
        return view()->cursorPosition();
    }
    return offset == -1 ? view()->text().size() : offset;
}

QString FastTextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    // Line pieces follow the current wrapping, so the same offset can give another line after the
    // box changes width. Only the piece found is copied, not the whole text.
    return pieceOf(view()->text(),
                   TextItems::at(view()->textLines(), position(offset), boundaryOf(boundaryType)),
                   startOffset, endOffset);
}

QString FastTextViewAccessible::textBeforeOffset(int offset,
                                                 QAccessible::TextBoundaryType boundaryType,
                                                 int* startOffset, int* endOffset) const
{
    return pieceOf(
        view()->text(),
        TextItems::before(view()->textLines(), position(offset), boundaryOf(boundaryType)),
        startOffset, endOffset);
}

QString FastTextViewAccessible::textAfterOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const
{
    return pieceOf(
        view()->text(),
        TextItems::after(view()->textLines(), position(offset), boundaryOf(boundaryType)),
        startOffset, endOffset);
}

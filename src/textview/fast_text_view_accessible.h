#pragma once

#include <QAccessibleWidget>

class FastTextView;

// What assistive technology sees of a FastTextView: an editable text that it can read, select
// in and change.
class FastTextViewAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit FastTextViewAccessible(FastTextView* view);

    // Makes Qt's accessibility use this class for every FastTextView.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;

    // The viewport the text is drawn on and the hidden scroll bars are parts of the one text
    // object, not objects of their own (the viewport would say it had the focus too). The find
    // bar, while it is open, is the one child.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    // Our own pieces: Qt's defaults copy the whole text, and never return for a word or a
    // sentence at its end.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    FastTextView* view() const;
    // The find bar while it is open, else null.
    QWidget* openBar() const;
    // Whether an edit through the editable-text interface may change the text now.
    bool takesInput() const;
    // Offsets as assistive technology passes them: -2 the caret, -1 the text's end.
    qsizetype position(int offset) const;
};

#pragma once

#include "fast_text_view.h"

// A one-line text box that holds texts of any size at once, as Qt's line edit has it: no
// wrapping, the line scrolled sideways to keep the caret in view, Return, Enter, Up, Down and the
// page keys left to the window (Return and Enter after returnPressed), Home and End to the text's
// ends, a pasted line break kept in the text, the whole text selected when Tab or a shortcut
// brings the focus and the selection dropped when the focus leaves for another box. text() reads
// back exactly what was set or typed. (A line longer than TextLines::maxLineLength goes on in
// the next row.)
class LineView : public FastTextView {
    Q_OBJECT

public:
    explicit LineView(QWidget* parent = nullptr);

    // One line high, as wide as Qt's line edit would be, for a layout.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Return or Enter, with any modifiers, as QLineEdit::returnPressed.
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    const std::vector<KeyRule>& ownKeyRules() const override;
    qreal wrapWidth() const override;
    qsizetype drawnEnd(qsizetype lineStart, qsizetype lineEnd) const override;
    qreal scrolledX() const override { return m_scrollX; }
    qreal topMargin() const override;
    void clipText(QPainter& painter) const override;
    void ensureCursorVisible() override;

private:
    qreal m_scrollX = 0; // how far the row is scrolled to the left
};

#pragma once

#include "fast_text_view.h"

// A one-line text box that holds texts of any size at once: the text view in its one-line
// mode (see FastTextView::setOneLine). It behaves as Qt's line edit does: Return and Enter press
// nothing in it (they go on to the window, after returnPressed), Tab moves the focus on and
// selects the whole text of the box it comes to, and a pasted line break is kept in the text.
// text() reads back exactly what was set or typed.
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
};

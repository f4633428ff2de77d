#pragma once

#include <textview/fast_text_view.h>

#include <QString>

// A several-line text box: wraps long lines at its width, has no scroll bars (the wheel and the
// keys still scroll), and the user may edit it. Tab moves the focus on. It shows texts of any
// size at once (see FastTextView).
//
// The box is the text view itself, not a frame around one: it is one stop in the focus chain,
// either way round, and one editable text for assistive technology.
//
// The program sets its text whole (setText) and reads it back whole as its value: exactly the
// text set, or, once the user has edited the box, the text as the box shows it, each line
// break as CR LF. text() is the text as the box holds it.
class TextArea : public FastTextView {
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent = nullptr);

    QString value() const;
};

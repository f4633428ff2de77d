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
// Its text is read and set whole. A set text is what a later read returns, exactly; once the
// user has edited the box, the text is read as the box shows it, each line break as CR LF.
class TextArea : public FastTextView {
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    bool m_edited = false;
};

#pragma once

#include <QString>
#include <QWidget>

class FastTextView;

// A several-line text box: wraps long lines at its width, has no scroll bars (the wheel and the
// keys still scroll), and the user may edit it. Tab moves the focus on. It shows texts of any
// size at once (see FastTextView).
//
// Its text is read and set whole. A set text is what a later read returns, exactly; once the
// user has edited the box, the text is read as the box shows it, each line break as CR LF.
class TextArea : public QWidget {
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    FastTextView* m_view;
    bool m_edited = false;
};

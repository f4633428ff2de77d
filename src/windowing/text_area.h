#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// A several-line text box: wraps long lines at its width, has no scroll bars (the wheel and the
// keys still scroll), and the user may edit it. Tab moves the focus on.
//
// Its text is read and set whole. A set text is what a later read returns, exactly; once the
// user has edited the box, the text is read from what the box shows, each line break as CR LF.
class TextArea : public QWidget {
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    QPlainTextEdit* m_edit;
    // The text as it was set, while the user has not changed it. The editor keeps its own form
    // of line breaks, which would not give back a lone CR or LF.
    QString m_setText;
    bool m_edited = false;
};

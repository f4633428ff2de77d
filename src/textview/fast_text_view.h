#pragma once

#include <textview/model/edit_history.h>
#include <textview/model/text_lines.h>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QPoint>

#include <optional>

class QMenu;
class QMimeData;
class QTextLayout;

// An editable several-line text box that shows texts of any size at once. It holds one copy of
// its text and lays out only the lines on screen, wrapping them at its width (a run too long for
// the width breaks anywhere). It has no scroll bars; the wheel and the keyboard scroll it.
//
// The text reads back exactly as it was set. Line breaks the user types or pastes go in as
// CR LF; CR LF, LF and CR all show as line breaks.
class FastTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit FastTextView(QWidget* parent = nullptr);
    ~FastTextView() override;

    const QString& text() const { return m_lines.text(); }
    void setText(const QString& text);

    qsizetype cursorPosition() const { return m_cursor; }
    qsizetype anchorPosition() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    QString selectedText() const;
    // Puts the anchor at anchor and the caret at cursor (both kept off the inside of a CR LF).
    void setSelection(qsizetype anchor, qsizetype cursor);
    // Replaces the characters from start to end with text, as one undo step.
    void replaceRange(qsizetype start, qsizetype end, const QString& text);

    // Where the caret stands before position, in viewport coordinates.
    QRect cursorRect(qsizetype position) const;
    QRect cursorRect() const { return cursorRect(m_cursor); }
    // The position a click at point gives.
    qsizetype positionAt(QPoint point) const;
    // Where the first line on screen starts.
    qsizetype firstVisiblePosition() const { return m_top; }

    bool isUndoAvailable() const { return m_history.canUndo(); }
    bool isRedoAvailable() const { return m_history.canRedo(); }
    QMenu* createStandardContextMenu(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public Q_SLOTS:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();

Q_SIGNALS:
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Move {
        NextCharacter,
        PreviousCharacter,
        NextWord,
        PreviousWord,
        StartOfLine,
        EndOfLine,
        StartOfParagraph,
        EndOfParagraph,
        StartOfText,
        EndOfText,
        Up,
        Down
    };

    bool handleKey(QKeyEvent* event);
    bool moveCursor(Move move, bool keepAnchor);
    qsizetype target(Move move, qsizetype from) const;
    qsizetype verticalTarget(qsizetype from, bool down) const;
    void pageUpDown(bool down, bool keepAnchor);
    void edit(qsizetype start, qsizetype end, QString text, TextEdit::Kind kind);
    void apply(qsizetype position, qsizetype length, const QString& text);
    void insertTyped(const QString& text, TextEdit::Kind kind);
    void removeOrSelection(Move move);
    void insertFromMimeData(const QMimeData* source);
    void setCursor(qsizetype position, bool keepAnchor);
    void afterCursorChange(qsizetype oldCursor, qsizetype oldAnchor);
    void setPrimarySelection();
    void ensureCursorVisible();
    void scrollLines(qsizetype lines);
    bool canScrollDown(qsizetype top) const;
    int fullyVisibleLines() const;
    qreal lineHeight() const;
    qreal cursorX(qsizetype position) const;
    qsizetype positionInLine(qsizetype lineStart, qreal x) const;
    // The caret's line, counted from the first line on screen; nullopt when far away.
    std::optional<qsizetype> lineIndexOnScreen(qsizetype lineStart) const;
    void prepareLayout(QTextLayout& layout, qsizetype lineStart, qsizetype lineEnd,
                       bool withPreedit) const;
    void restartBlinking();
    void textWidthChanged();
    qsizetype paragraphStartOf(qsizetype position) const;
    qsizetype paragraphEndOf(qsizetype position) const;
    qsizetype snap(qsizetype position) const;
    void notifyTextChange(qsizetype position, const QString& removed, const QString& inserted);

    TextLines m_lines;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    qsizetype m_top = 0;
    qreal m_desiredX = -1; // kept across Up and Down
    EditHistory m_history;
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    int m_preeditCursor = 0;
    QBasicTimer m_blink;
    bool m_caretShown = true;
    bool m_dragging = false;
    bool m_wordDrag = false;
    qsizetype m_wordStart = 0;
    qsizetype m_wordEnd = 0;
    QBasicTimer m_tripleClick;
    QPoint m_tripleClickPoint;
    int m_wheelRemainder = 0;
};

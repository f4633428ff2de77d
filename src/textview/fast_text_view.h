#pragma once

#include "colour_schedule.h"

#include <textview/model/layout_cache.h>
#include <textview/model/text_editor.h>
#include <textview/scan/text_search.h>
#include <textview/scan/xml_colouring.h>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QInputMethodEvent>
#include <QPoint>
#include <QTextLayout>

#include <array>
#include <optional>
#include <vector>

class QMenu;
class QMimeData;
class QPainter;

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

    const QString& text() const { return m_editor.text(); }
    // Sets the whole text as one undo step: Undo brings back the text before it, when the user
    // edited that text or it is under keptSetText code units (32 MiB); else there is nothing
    // to undo. A large text the program set is not held twice.
    void setText(const QString& text);
    static constexpr qsizetype keptSetText = (qsizetype(32) << 20) / 2;
    // Whether the user has changed the text since it was last set, as QLineEdit::isModified.
    bool isModified() const { return m_modified; }

    qsizetype cursorPosition() const { return m_editor.cursor(); }
    qsizetype anchorPosition() const { return m_editor.anchor(); }
    bool hasSelection() const { return m_editor.hasSelection(); }
    QString selectedText() const { return m_editor.selectedText(); }
    // Puts the anchor at anchor and the caret at cursor (both kept off the inside of a CR LF).
    void setSelection(qsizetype anchor, qsizetype cursor);
    // Replaces the characters from start to end with text, as one undo step.
    void replaceRange(qsizetype start, qsizetype end, const QString& text);

    // Where the caret stands before position, in viewport coordinates.
    QRect cursorRect(qsizetype position) const;
    QRect cursorRect() const { return cursorRect(cursorPosition()); }
    // The position a click at point gives.
    qsizetype positionAt(QPoint point) const;
    // Where the first line on screen starts.
    qsizetype firstVisiblePosition() const { return m_top; }
    // The text's paragraphs and lines as they wrap now.
    const TextLines& textLines() const { return m_editor.lines(); }

    // The box wraps a long text ahead to its end while it is idle, so that the first jump there
    // is short. Stopping it frees the event loop for other work (a press, say); the next change
    // of the text or the width, or enabling the box again, starts it afresh. A disabled box
    // does none.
    void stopBackgroundWork() { m_wrapAhead.stop(); }
    bool isWorkingInBackground() const { return m_wrapAhead.isActive(); }

    // A read-only box shows a text the program sets, to read, select and copy: the keys, the
    // mouse, input methods and assistive technology change nothing, and Tab moves the focus on.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_editor.isReadOnly(); }

    bool isUndoAvailable() const { return m_editor.canUndo(); }
    // A text the undo history forgets (its oldest steps, the steps a new edit leaves nothing to
    // redo, the whole history a large setText clears) goes to onForgotten rather than being
    // freed there; what it holds is no longer read by the box.
    void setOnForgottenText(EditHistory::Forgotten onForgotten)
    {
        m_editor.setOnForgotten(std::move(onForgotten));
    }
    bool isRedoAvailable() const { return m_editor.canRedo(); }
    QMenu* createStandardContextMenu(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Colours the text as XML, in colours made from the palette; the text, its copies and what
    // assistive technology reads stay as they are. A part not yet scanned shows plain.
    void setXmlColouring(bool on);
    bool isXmlColoured() const { return m_colourSchedule.isOn(); }
    const XmlColouring& colouring() const { return m_colouring; }
    // Holds the colouring's scan (while an exchange needs the event loop, say); what is not
    // scanned yet shows plain meanwhile.
    void pauseColouring(bool paused);
    // A text set with setText is scanned on from a moment after the box's next paint: its
    // first screens are coloured before that paint, and the paint and the next key come first.
    static constexpr int colourSetTextAfterMs = 100;
    // Highlights the matches of search where they show; an empty search highlights none.
    void setHighlightedMatches(const TextSearch& search);
    // Keeps the caret above the bottom `height` pixels, which a bar drawn over the box covers.
    void reserveBottom(int height);

public Q_SLOTS:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();

Q_SIGNALS:
    void textChanged();
    // After textChanged, when the whole text was replaced (setText, or the undo of one).
    void textSet();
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

    // What a kind of box built on this one (LineView) changes: the hooks below, and keys of
    // its own.

    // The margin around the text, as in Qt's own boxes.
    static constexpr int margin = 4;
    // The margin above the first line; a one-line box gives way where its line is tall.
    virtual qreal topMargin() const { return margin; }

    // A key of the box: what matches it, whether it wins over the window's shortcuts, and what
    // it does (nothing: it is only claimed).
    struct KeyRule {
        bool (*matches)(const QKeyEvent*);
        bool claimed;
        void (*act)(FastTextView&, const QKeyEvent*);
    };
    // The keys of a kind of box, tried before the text view's own: the first row that matches
    // decides, and one that does nothing leaves its key to the window.
    virtual const std::vector<KeyRule>& ownKeyRules() const;
    template <CaretMove move, bool keepAnchor>
    static void moveBy(FastTextView& view, const QKeyEvent*)
    {
        view.moveCursor(move, keepAnchor);
    }
    template <CaretMove move> static void removeBy(FastTextView& view, const QKeyEvent*)
    {
        view.remove(move);
    }

    // Whether a change brings the caret into view.
    enum class Reveal { Caret, Nothing };
    // Repaints, scrolls and tells the listeners what a change of the editor did.
    void reflect(const TextChange& change, Reveal reveal = Reveal::Caret);
    TextEditor& editor() { return m_editor; }

    // The width the lines wrap at: the viewport's, inside the margins.
    virtual qreal wrapWidth() const;
    // Tells the lines a new width to wrap at (wrapWidth).
    void textWidthChanged();
    // Where what shows of the line ends: only that is laid out, so that no paint costs more
    // than a screenful.
    virtual qsizetype drawnEnd(qsizetype lineStart, qsizetype lineEnd) const;
    // How far the text is scrolled to the left.
    virtual qreal scrolledX() const { return 0; }
    // Keeps a paint's text where it may show; the whole viewport unless overridden.
    virtual void clipText(QPainter& /*painter*/) const {}
    // Scrolls the caret into view after a change.
    virtual void ensureCursorVisible();
    // Where the caret stands before position in its line, from the line's start.
    qreal cursorX(qsizetype position) const;

private:
    void afterCursorChange(qsizetype oldCursor, qsizetype oldAnchor);
    void notifyTextChange(qsizetype position, const QString& removed, const QString& inserted);

    static const std::vector<KeyRule>& keyRules();
    bool handleKey(QKeyEvent* event);
    bool moveCursor(CaretMove move, bool keepAnchor);
    qsizetype verticalTarget(qsizetype from, bool down) const;
    void pageUpDown(bool down, bool keepAnchor);
    void remove(CaretMove move);
    void insertFromMimeData(const QMimeData* source);
    void setCursor(qsizetype position, bool keepAnchor);
    void setPrimarySelection();
    void scrollLines(qsizetype count);
    bool canScrollDown(qsizetype top) const;
    int fullyVisibleLines() const;
    qreal lineHeight() const;
    qsizetype positionInLine(qsizetype lineStart, qreal x) const;
    // The caret's line, counted from the first line on screen; nullopt when far away.
    std::optional<qsizetype> lineIndexOnScreen(qsizetype lineStart) const;
    // Lays out the line up to what shows, and says where that ends.
    qsizetype prepareLayout(QTextLayout& layout, qsizetype lineStart, qsizetype lineEnd,
                            bool withPreedit) const;
    // Lays out shown, the line's text from lineStart up to what shows.
    void layOut(QTextLayout& layout, const QString& shown, qsizetype lineStart,
                bool withPreedit) const;
    // Draws a laid-out line with its colours and highlighted matches, and the selection (the
    // formats) over them; false, drawing nothing, when the line has none of either.
    bool drawDecorated(QPainter& painter, const QTextLayout& layout, qsizetype lineStart,
                       qsizetype drawn, QPointF at,
                       const QList<QTextLayout::FormatRange>& formats) const;
    // The colouring's part of a change: checkpoints mended, the scan started again.
    void recolour(const TextChange& change);
    void scanColours();
    void startColourScan();
    void colourTheStartAtOnce();
    void makeStyleColours();
    void restartBlinking();
    const TextLines& lines() const { return m_editor.lines(); }

    TextEditor m_editor;
    qsizetype m_top = 0;
    qreal m_desiredX = -1; // kept across Up and Down
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    int m_preeditCursor = 0;
    QBasicTimer m_blink;
    QBasicTimer m_wrapAhead; // wraps the text's last paragraph while the box is idle
    bool m_modified = false;
    bool m_caretShown = true;
    bool m_dragging = false;
    bool m_wordDrag = false;
    qsizetype m_wordStart = 0;
    qsizetype m_wordEnd = 0;
    QBasicTimer m_tripleClick;
    QPoint m_tripleClickPoint;
    int m_wheelRemainder = 0;
    XmlColouring m_colouring;
    ColourSchedule m_colourSchedule{this, colourSetTextAfterMs};
    std::array<QColor, XmlLexer::styleCount> m_styleColours;
    mutable XmlLexer::Point m_paintedUpTo; // where the paint's previous line left the lexer
    LayoutCache m_laidOut;
    QColor m_matchBackground;
    TextSearch m_highlighted;
};

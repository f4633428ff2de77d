#pragma once

#include <textview/scan/match_count.h>

#include <QBasicTimer>
#include <QFrame>

class FastTextView;
class LineView;
class QCheckBox;
class QLabel;

// Finding in a text view. Ctrl+F opens the bar over the bottom edge of the box (nothing moves):
// a one-line box "Find", the count of matches and "Match case" (Alt+C). Typing searches from
// where the caret or the current match stands; Return or F3 goes to the next match, Shift+Return
// or Shift+F3 to the previous one, round past the ends; Escape closes the bar and leaves the
// match selected with the focus back in the box. F3 and Shift+F3 with the bar closed repeat
// the latest search of the window.
//
// The current match is the box's selection; the others that show are highlighted. Matches are
// counted a few milliseconds at a time after each change ("3 of 120+" until the count is done).
class FindBar : public QFrame {
    Q_OBJECT

public:
    // Gives the view its bar: made now, hidden, and shown when Ctrl+F or open() opens it.
    static void attach(FastTextView* view);
    // The view's bar, if it has one (attached), open or not.
    static FindBar* of(const FastTextView* view);

    void open();
    void close();
    // The next or previous match of the latest search, round past the ends.
    void findNext(bool backwards);

    LineView* findBox() const { return m_box; }
    QLabel* countLabel() const { return m_count; }
    QCheckBox* matchCase() const { return m_case; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit FindBar(FastTextView* view);

    void searchAsTyped();
    void textEdited();
    void useSearch(const TextSearch& search);
    void restartCount();
    void countSome();
    void select(qsizetype at);
    void showCount();
    void place();

    FastTextView* m_view;
    LineView* m_box;
    QLabel* m_count;
    QCheckBox* m_case;
    TextSearch m_search;
    MatchCount m_counter;
    QBasicTimer m_counting;
    qsizetype m_current = -1; // where the selected match starts
    qsizetype m_origin = 0;   // where typing searches from when there is no current match
    bool m_none = false;      // the latest search of the whole text found nothing
};

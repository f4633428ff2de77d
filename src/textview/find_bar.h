#pragma once

#include <textview/scan/match_count.h>

#include <QBasicTimer>
#include <QFrame>
#include <QString>

#include <memory>

class FastTextView;
class LineView;
class QAbstractButton;
class QCheckBox;
class QLabel;

// Finding in a text view. Ctrl+F opens the bar over the bottom edge of the box (nothing moves):
// a one-line box "Find" (with "Find" shown in it while it is empty), the count of matches,
// "Match case" (Alt+C) and the buttons "Previous match", "Next match" and "Close", which do what
// Shift+F3, F3 and Escape do. Typing searches from where the caret or the current match stands;
// Return or F3 goes to the next match, Shift+Return or Shift+F3 to the previous one, round past
// the ends; Escape closes the bar and leaves the match selected with the focus back in the box.
// F3 and Shift+F3 with the bar closed repeat the latest search of the window. While it is open,
// the bar is the box's one child in the accessibility tree.
//
// The current match is the box's selection; the others that show are highlighted. Matches are
// counted a few milliseconds at a time after each change ("3 of 120+" until the count is done);
// the match that typing finds is searched for so too, when it takes longer than that. A new
// text (a new response) is searched again from its caret, as if the needle had been typed.
class FindBar : public QFrame {
    Q_OBJECT

public:
    // The latest search of a window, which F3 repeats in any of its boxes: the window makes it
    // and gives it to each of their bars.
    struct LatestSearch {
        QString needle;
        bool matchCase = false;
    };

    // Gives the view its bar: made now, hidden, and shown when Ctrl+F or open() opens it.
    static void attach(FastTextView* view, std::shared_ptr<LatestSearch> latest);
    // The view's bar, if it has one (attached), open or not.
    static FindBar* of(const FastTextView* view);

    void open();
    void close();
    // The next or previous match of the latest search, round past the ends.
    void findNext(bool backwards);

    LineView* findBox() const { return m_box; }
    QLabel* countLabel() const { return m_count; }
    QCheckBox* matchCase() const { return m_case; }
    // The button of that accessible name, or null.
    QAbstractButton* button(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    FindBar(FastTextView* view, std::shared_ptr<LatestSearch> latest);

    void searchAsTyped();
    void findSome();
    void textEdited();
    void textSet();
    void useSearch(const TextSearch& search);
    void restartCount();
    void countSome();
    void select(qsizetype at);
    void showCount();
    void place();
    void showPlaceholder();

    FastTextView* m_view;
    std::shared_ptr<LatestSearch> m_latest;
    LineView* m_box;
    QLabel* m_count;
    QCheckBox* m_case;
    QLabel* m_placeholder;
    TextSearch m_search;
    MatchCount m_counter;
    QBasicTimer m_counting;
    // The match that typing searches for, a few milliseconds at a time: from `from` to the end,
    // then round from the start.
    struct Finding {
        qsizetype from = 0;
        bool round = false;
        TextSearch::Progress progress;
    };
    Finding m_finding;
    QBasicTimer m_findingTimer;
    qsizetype m_current = -1; // where the selected match starts
    qsizetype m_origin = 0;   // where typing searches from when there is no current match
    bool m_none = false;      // the latest search of the whole text found nothing
};

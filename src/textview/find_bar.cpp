#include "find_bar.h"

#include "fast_text_view.h"
#include "line_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The keys of the view the bar takes: Ctrl+F, F3 and Shift+F3.
enum class ViewKey { None, Open, Next, Previous };

ViewKey viewKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
        return ViewKey::Open;
    }
    if (key->key() == Qt::Key_F3 && modifiers == Qt::NoModifier) {
        return ViewKey::Next;
    }
    if (key->key() == Qt::Key_F3 && modifiers == Qt::ShiftModifier) {
        return ViewKey::Previous;
    }
    return ViewKey::None;
}

const char* const barProperty = "wsFindBar";

// The bar's buttons, after Match case. They take no focus: the keys stay with the Find box.
enum class BarAction { Previous, Next, Close };
struct BarButton {
    const char16_t* name;
    const char16_t* key; // the key that does the same, in the tool tip
    Qt::ArrowType arrow; // none: the style's close sign
    BarAction action;
};
constexpr std::array barButtons{
    BarButton{u"Previous match", u"Shift+F3", Qt::UpArrow, BarAction::Previous},
    BarButton{u"Next match", u"F3", Qt::DownArrow, BarAction::Next},
    BarButton{u"Close", u"Escape", Qt::NoArrow, BarAction::Close},
};

} // namespace

void FindBar::attach(FastTextView* view, std::shared_ptr<LatestSearch> latest)
{
    view->installEventFilter(new FindBar(view, std::move(latest)));
}

FindBar* FindBar::of(const FastTextView* view)
{
    // Null when no bar was attached, since an unset property yields an empty QPointer, and also
    // once the bar is destroyed.
    return view->property(barProperty).value<QPointer<FindBar>>();
}

FindBar::FindBar(FastTextView* view, std::shared_ptr<LatestSearch> latest)
    : QFrame(view), m_view(view), m_latest(std::move(latest)), m_box(new LineView(this)),
      m_count(new QLabel(this)), m_case(new QCheckBox(u"Match &case"_s, this)),
      m_placeholder(new QLabel(u"Find"_s, m_box->viewport()))
{
    view->setProperty(barProperty, QVariant::fromValue(QPointer<FindBar>(this)));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // A click on the bar or its buttons leaves the focus in the Find box, not in the view below.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_box);
    m_box->setAccessibleName(u"Find"_s);
    m_box->installEventFilter(this);
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(u"0000000 of 0000000+"_s));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_box, 1);
    row->addWidget(m_count);
    row->addWidget(m_case);
    for (const BarButton& entry : barButtons) {
        auto* button = new QToolButton(this);
        const QString name = QString::fromUtf16(entry.name);
        button->setAccessibleName(name);
        button->setToolTip(u"%1 (%2)"_s.arg(name, QString::fromUtf16(entry.key)));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (entry.arrow != Qt::NoArrow) {
            button->setArrowType(entry.arrow);
        } else {
            button->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
        }
        connect(button, &QToolButton::clicked, this, [this, action = entry.action] {
            if (action == BarAction::Close) {
                close();
            } else {
                findNext(action == BarAction::Previous);
            }
        });
        row->addWidget(button);
    }
    // Drawn over the empty box where its text would start; the box itself is named "Find".
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hide();
    connect(m_box, &LineView::textChanged, this, &FindBar::searchAsTyped);
    connect(m_box, &LineView::textChanged, this, &FindBar::showPlaceholder);
    connect(m_case, &QCheckBox::toggled, this, &FindBar::searchAsTyped);
    connect(view, &FastTextView::textChanged, this, &FindBar::textEdited);
    connect(view, &FastTextView::textSet, this, &FindBar::textSet);
}

void FindBar::open()
{
    // One bar open in a window at a time, so that Alt+C is never ambiguous.
    for (FindBar* other : window()->findChildren<FindBar*>()) {
        if (other != this && other->isVisible()) {
            other->close();
        }
    }
    if (!isVisible()) {
        m_origin = m_view->hasSelection()
                       ? std::min(m_view->anchorPosition(), m_view->cursorPosition())
                       : m_view->cursorPosition();
        m_current = -1;
        // A short selection on one line is what the user looks for; else the latest search.
        const QString selected = m_view->selectedText();
        const bool useSelection = !selected.isEmpty() && selected.size() <= 256 &&
                                  !selected.contains(u'\n') && !selected.contains(u'\r');
        const QSignalBlocker blockBox(m_box);
        const QSignalBlocker blockCase(m_case);
        m_box->setText(useSelection ? selected : m_latest->needle);
        m_case->setChecked(m_latest->matchCase);
        place();
        showPlaceholder();
        show();
        raise();
        m_view->reserveBottom(height());
        searchAsTyped();
    }
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
}

void FindBar::close()
{
    if (!isVisible()) {
        return;
    }
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    m_counting.stop();
    m_findingTimer.stop();
    m_view->reserveBottom(0);
    m_view->setHighlightedMatches({});
    if (hadFocus) {
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

void FindBar::place()
{
    const int h = sizeHint().height();
    setGeometry(0, m_view->height() - h, m_view->width(), h);
}

QAbstractButton* FindBar::button(const QString& name) const
{
    for (auto* button : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    return nullptr;
}

void FindBar::showPlaceholder()
{
    m_placeholder->setVisible(m_box->text().isEmpty());
    if (m_placeholder->isHidden()) {
        return;
    }
    const QRect caret = m_box->cursorRect(0);
    const QRect line(caret.left(), caret.top(), m_box->viewport()->width() - caret.left(),
                     caret.height());
    m_placeholder->setGeometry(line);
}

void FindBar::useSearch(const TextSearch& search)
{
    m_search = search;
    m_none = false;
    restartCount();
    if (isVisible()) {
        m_view->setHighlightedMatches(search);
    }
}

void FindBar::restartCount()
{
    m_counter.restart(m_view->text().size());
    // The timer starts before countSome, which stops it when the count is complete; the other way
    // round, a finished count would set it going again for nothing.
    m_counting.start(0, this);
    // A small text is counted at once; a large one after the match has been shown.
    if (m_view->text().size() <= MatchCount::markSpacing) {
        countSome();
    }
}

void FindBar::countSome()
{
    // A few milliseconds at a time, so that keys and paints go on meanwhile.
    QElapsedTimer clock;
    clock.start();
    bool complete = false;
    // At least one slice runs however slow it is, and the clock is looked at only between slices,
    // so a call can last past 4 ms.
    do {
        complete = m_counter.advance(m_view->text(), m_search, qsizetype(1) << 20);
    } while (!complete && clock.nsecsElapsed() < 4'000'000);
    if (complete) {
        m_counting.stop();
    }
}

void FindBar::searchAsTyped()
{
    *m_latest = {m_box->text(), m_case->isChecked()};
    useSearch(
        TextSearch(m_box->text(), m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive));
    // A longer needle may still match where the current match starts.
    const qsizetype from = m_findingTimer.isActive() ? m_finding.from
                           : m_current >= 0          ? m_current
                                                     : m_origin;
    m_finding = {from, false, {from, 0}};
    findSome();
}

void FindBar::findSome()
{
    // As the count does: in slices of bounded work, for a few milliseconds at a time.
    QElapsedTimer clock;
    clock.start();
    const QString& text = m_view->text();
    do {
        qsizetype work = qsizetype(1) << 20;
        const qsizetype at = m_search.indexIn(text, m_finding.progress,
                                              m_finding.round ? m_finding.from : text.size(), work);
        if (at == -2) {
            continue;
        }
        if (at < 0 && !m_finding.round) {
            m_finding.round = true;
            m_finding.progress = {};
            continue;
        }
        m_findingTimer.stop();
        select(at);
        return;
    } while (clock.nsecsElapsed() < 4'000'000);
    // No match of this search is selected yet; an earlier search's would mislead.
    m_current = -1;
    if (m_view->hasSelection()) {
        m_view->setSelection(m_finding.from, m_finding.from);
    }
    m_findingTimer.start(0, this);
    showCount();
}

void FindBar::findNext(bool backwards)
{
    m_findingTimer.stop(); // this search's match takes the place of one still sought
    if (!isVisible()) {
        const TextSearch search(m_latest->needle,
                                m_latest->matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (search.isEmpty()) {
            return;
        }
        useSearch(search);
    }
    if (m_search.isEmpty()) {
        return;
    }
    const QString& text = m_view->text();
    // From the match the box has selected, or else from its caret.
    const qsizetype selectionStart = std::min(m_view->anchorPosition(), m_view->cursorPosition());
    const bool onMatch =
        std::abs(m_view->anchorPosition() - m_view->cursorPosition()) == m_search.length() &&
        m_search.matchesAt(text, selectionStart);
    const qsizetype from = onMatch ? selectionStart : m_view->cursorPosition();
    qsizetype at = -1;
    if (backwards) {
        at = m_search.lastIndexIn(text, from);
        if (at < 0) {
            at = m_search.lastIndexIn(text, text.size());
        }
    } else {
        at = m_search.indexIn(text, onMatch ? from + 1 : from);
        if (at < 0) {
            at = m_search.indexIn(text, 0);
        }
    }
    select(at);
}

void FindBar::select(qsizetype at)
{
    m_current = at;
    m_none = at < 0; // after a search of the whole text
    if (at >= 0) {
        m_view->setSelection(at, at + m_search.length());
    } else if (m_view->hasSelection()) {
        m_view->setSelection(m_origin, m_origin); // no match left selected
    }
    showCount();
}

void FindBar::textEdited()
{
    // The count starts again; the selection is the current match only while it still matches.
    const qsizetype start = std::min(m_view->anchorPosition(), m_view->cursorPosition());
    m_current = m_view->hasSelection() && m_search.matchesAt(m_view->text(), start) ? start : -1;
    m_none = false;
    if (!m_search.isEmpty() && isVisible()) {
        restartCount();
        if (m_findingTimer.isActive()) {
            m_finding = {m_finding.from, false, {m_finding.from, 0}};
        }
    }
    showCount();
}

void FindBar::textSet()
{
    // The count has started again (textEdited); which match is current is found afresh.
    if (m_search.isEmpty() || !isVisible()) {
        return;
    }
    m_origin = m_view->cursorPosition();
    m_finding = {m_origin, false, {m_origin, 0}};
    findSome();
}

void FindBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_findingTimer.timerId()) {
        findSome();
        return;
    }
    if (event->timerId() != m_counting.timerId()) {
        QFrame::timerEvent(event);
        return;
    }
    countSome();
    showCount();
}

void FindBar::showCount()
{
    QString shown;
    if (m_search.isEmpty()) {
        shown.clear();
    } else if (m_current < 0 && (m_none || (m_counter.isComplete() && m_counter.count() == 0))) {
        shown = u"No matches"_s;
    } else {
        // The number shown is one more than the matches before: two before the current one, 120
        // counted so far and more text to go give "3 of 120+". A negative result, or no current
        // match, shows as "?".
        const qsizetype before =
            m_current < 0 ? -1 : m_counter.countBefore(m_view->text(), m_search, m_current);
        shown = u"%1 of %2%3"_s.arg(before < 0 ? u"?"_s : QString::number(before + 1),
                                    QString::number(m_counter.count()),
                                    m_counter.isComplete() ? QString() : u"+"_s);
    }
    if (m_count->text() != shown) {
        m_count->setText(shown);
    }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress;
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (watched == m_view) {
        if (event->type() == QEvent::Resize && isVisible()) {
            place();
            m_view->reserveBottom(height());
        }
        if (!key && !override) {
            return false;
        }
        const ViewKey what = viewKey(static_cast<QKeyEvent*>(event));
        if (what == ViewKey::None) {
            return false;
        }
        event->accept();
        if (key) {
            if (what == ViewKey::Open) {
                open();
            } else {
                findNext(what == ViewKey::Previous);
            }
        }
        return true;
    }
    if (watched == m_box && event->type() == QEvent::Resize) {
        showPlaceholder();
    }
    if (watched == m_box && (key || override)) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = press->modifiers() & ~Qt::KeypadModifier;
        const bool enter = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter;
        const bool f3 = press->key() == Qt::Key_F3;
        const bool escape = press->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
        if (press->key() == Qt::Key_C && modifiers == Qt::AltModifier) {
            // Match case's mnemonic, which the line box would otherwise take as a "c".
            event->accept();
            if (key) {
                m_case->toggle();
            }
            return true;
        }
        if (((enter || f3) && (modifiers & ~Qt::ShiftModifier) == 0) || escape) {
            event->accept();
            if (key) {
                if (escape) {
                    close();
                } else {
                    findNext(modifiers == Qt::ShiftModifier);
                }
            }
            return true;
        }
    }
    return false;
}

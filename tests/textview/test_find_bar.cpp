#include <textview/fast_text_view.h>
#include <textview/find_bar.h>
#include <textview/line_view.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A window with two boxes, each with its find bar, the first holding `text`.
struct Window {
    const std::shared_ptr<FindBar::LatestSearch> latest = std::make_shared<FindBar::LatestSearch>();
    QWidget window;
    FastTextView* first = new FastTextView(&window);
    FastTextView* second = new FastTextView(&window);

    explicit Window(const QString& text)
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        window.resize(785, 400);
        FindBar::attach(first, latest);
        FindBar::attach(second, latest);
        first->setText(text);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        first->setFocus();
    }
    FindBar* bar() const { return FindBar::of(first); }
    QString count() const { return bar()->countLabel()->text(); }
};

// Keys as letters: n Return, p Shift+Return, 3 F3, # Shift+F3, e Escape.
void press(QWidget* target, const QString& keys)
{
    for (QChar key : keys) {
        switch (key.unicode()) {
        case u'n':
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case u'p':
            QTest::keyClick(target, Qt::Key_Return, Qt::ShiftModifier);
            break;
        case u'3':
            QTest::keyClick(target, Qt::Key_F3);
            break;
        case u'#':
            QTest::keyClick(target, Qt::Key_F3, Qt::ShiftModifier);
            break;
        default:
            QTest::keyClick(target, Qt::Key_Escape);
        }
    }
}

QString accessibleName(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

} // namespace

class FindBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void escape_leavesTheMatchSelected_andF3RepeatsTheSearch();
    void bar_isOverTheBoxAndNamedForAssistiveTechnology();
    void count_goesOnInSlices_andAgainAfterAnEdit();
    void buttons_doWhatTheirKeysDo_data();
    void buttons_doWhatTheirKeysDo();
    void placeholder_showsInTheEmptyBoxOnly();
    void matchOfANeedleThatMatchesInPartEverywhere_isSoughtInSlices();
};

void FindBarTest::keys_data()
{
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<qsizetype>("selected"); // where the selection starts, -1: none
    QTest::addColumn<QString>("count");
    // The text of every row: "a X b x c X", the x's at 2, 6 and 10.
    QTest::newRow("typing finds from the caret")
        << qsizetype(4) << u"x"_s << false << QString() << qsizetype(6) << u"2 of 3"_s;
    QTest::newRow("Return goes on, past the end to the start")
        << qsizetype(4) << u"x"_s << false << u"nn"_s << qsizetype(2) << u"1 of 3"_s;
    QTest::newRow("Shift+Return goes back, past the start to the end")
        << qsizetype(0) << u"x"_s << false << u"p"_s << qsizetype(10) << u"3 of 3"_s;
    QTest::newRow("F3 and Shift+F3 in the bar")
        << qsizetype(0) << u"x"_s << false << u"33#"_s << qsizetype(6) << u"2 of 3"_s;
    QTest::newRow("Match case") << qsizetype(0) << u"x"_s << true << u"n"_s << qsizetype(6)
                                << u"1 of 1"_s;
    QTest::newRow("a longer needle stays where it still matches")
        << qsizetype(0) << u"x c"_s << false << QString() << qsizetype(6) << u"1 of 1"_s;
    QTest::newRow("no matches") << qsizetype(0) << u"y"_s << false << u"n"_s << qsizetype(-1)
                                << u"No matches"_s;
}

void FindBarTest::keys()
{
    QFETCH(qsizetype, caret);
    QFETCH(QString, typed);
    QFETCH(bool, matchCase);
    QFETCH(QString, keys);
    QFETCH(qsizetype, selected);
    QFETCH(QString, count);
    Window w(u"a X b x c X"_s);
    w.first->setSelection(caret, caret);
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.bar()->findBox());
    w.bar()->matchCase()->setChecked(matchCase);
    QTest::keyClicks(w.bar()->findBox(), typed);
    press(w.bar()->findBox(), keys);
    if (selected < 0) {
        QVERIFY(!w.first->hasSelection());
    } else {
        QCOMPARE(w.first->anchorPosition(), selected);
        QCOMPARE(w.first->cursorPosition(), selected + typed.size());
    }
    QCOMPARE(w.count(), count);
}

void FindBarTest::escape_leavesTheMatchSelected_andF3RepeatsTheSearch()
{
    Window w(u"one two one two"_s);
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w.bar()->findBox(), u"two"_s);
    press(w.bar()->findBox(), u"e"_s);
    QVERIFY(!w.bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.first);
    QCOMPARE(w.first->selectedText(), u"two"_s);
    QCOMPARE(w.first->anchorPosition(), 4);
    // The bar closed: F3 and Shift+F3 repeat the search in the box, in any box of the window.
    press(w.first, u"3"_s);
    QCOMPARE(w.first->anchorPosition(), 12);
    press(w.first, u"#"_s);
    QCOMPARE(w.first->anchorPosition(), 4);
    w.second->setText(u"x two"_s);
    w.second->setFocus();
    press(w.second, u"3"_s);
    QCOMPARE(w.second->selectedText(), u"two"_s);
    // Ctrl+F again offers the selection as the needle; one bar open at a time.
    w.first->setSelection(0, 3);
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.bar()->findBox()->text(), u"one"_s);
    w.second->setFocus();
    QTest::keyClick(w.second, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(FindBar::of(w.second)->isVisible());
    QVERIFY(!w.bar()->isVisible());
}

void FindBarTest::bar_isOverTheBoxAndNamedForAssistiveTechnology()
{
    Window w(u"Alpha alpha"_s);
    const QRect box = w.first->geometry();
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(w.first->geometry(), box); // nothing moves
    const QRect bar = w.bar()->geometry();
    QCOMPARE(bar.bottom(), w.first->height() - 1);
    QCOMPARE(bar.width(), w.first->width());
    // One row of controls high, the Find box one line high.
    QVERIFY2(bar.height() < 3 * w.first->fontMetrics().lineSpacing(),
             qPrintable(QString::number(bar.height())));
    QTest::keyClicks(w.bar()->findBox(), u"alpha"_s);
    QCOMPARE(accessibleName(w.bar()->findBox()), u"Find"_s);
    QCOMPARE(accessibleName(w.bar()->matchCase()), u"Match case"_s);
    QCOMPARE(accessibleName(w.bar()->countLabel()), u"1 of 2"_s);
    // Alt+C is Match case's: the search is then "alpha" as typed only.
    QTest::keyClick(w.bar()->findBox(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(w.bar()->matchCase()->isChecked()); // a click is shown for a moment first
    QCOMPARE(w.bar()->findBox()->text(), u"alpha"_s);
    QCOMPARE(w.count(), u"1 of 1"_s);
    QCOMPARE(w.first->anchorPosition(), 6);
}

void FindBarTest::count_goesOnInSlices_andAgainAfterAnEdit()
{
    // Far more than one slice counts.
    Window w(u"ab"_s.repeated(20 << 20));
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(w.bar()->findBox(), u"b"_s);
    QVERIFY(w.count().endsWith(u'+'));
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    QTRY_COMPARE(w.count(), u"1 of %1"_s.arg(20 << 20));
    QVERIFY(timerRan); // the event loop went on between slices
    // An edit counts again; the caret left the match, so which one it was is not known.
    w.first->replaceRange(0, 0, u"b"_s);
    QTRY_COMPARE(w.count(), u"? of %1"_s.arg((20 << 20) + 1));
    // A new text (a new response) is searched again: its first match is current, not "?".
    w.first->setText(u"xb"_s.repeated(50));
    QTRY_COMPARE(w.count(), u"1 of 50"_s);
    QCOMPARE(w.first->anchorPosition(), 1);
    w.first->setText(u"ab"_s.repeated(10 << 20));
    QTRY_COMPARE(w.count(), u"1 of %1"_s.arg(10 << 20));
}

void FindBarTest::buttons_doWhatTheirKeysDo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("keys");

    QTest::newRow("Next match") << u"Next match"_s << u"3"_s;
    QTest::newRow("Previous match") << u"Previous match"_s << u"#"_s;
    QTest::newRow("Close") << u"Close"_s << u"e"_s;
}

// Each button, clicked twice, leaves the box as its key pressed twice does: the same match, the
// same count, the bar open or closed, the focus in the same place.
void FindBarTest::buttons_doWhatTheirKeysDo()
{
    QFETCH(QString, button);
    QFETCH(QString, keys);
    struct After {
        qsizetype anchor;
        QString count;
        bool open;
        bool focusInBar;
    };
    const auto use = [&button, &keys](bool click) {
        Window w(u"a X b x c X"_s);
        QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(w.bar()->findBox(), u"x"_s);
        for (int i = 0; i < 2; ++i) {
            if (click) {
                QAbstractButton* pressed = w.bar()->button(button);
                if (pressed != nullptr && pressed->isVisible()) {
                    QTest::mouseClick(pressed, Qt::LeftButton);
                }
            } else {
                press(QApplication::focusWidget(), keys);
            }
        }
        return After{w.first->anchorPosition(), w.count(), w.bar()->isVisible(),
                     w.bar()->isAncestorOf(QApplication::focusWidget())};
    };
    const After byKey = use(false);
    {
        Window w(u"x"_s);
        QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
        QAbstractButton* shown = w.bar()->button(button);
        QVERIFY(shown != nullptr);
        QVERIFY(shown->isVisible());
        QCOMPARE(accessibleName(shown), button);
        QCOMPARE(QAccessible::queryAccessibleInterface(shown)->role(), QAccessible::Button);
        // Small: no taller than the Find box beside it.
        QVERIFY(shown->height() <= w.bar()->findBox()->height() + 4);
    }
    const After byClick = use(true);
    QCOMPARE(byClick.anchor, byKey.anchor);
    QCOMPARE(byClick.count, byKey.count);
    QCOMPARE(byClick.open, byKey.open);
    QCOMPARE(byClick.focusInBar, byKey.focusInBar);
}

void FindBarTest::placeholder_showsInTheEmptyBoxOnly()
{
    Window w(u"text"_s);
    w.first->setSelection(0, 0);
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(w.bar()->findBox(), Qt::Key_Delete); // the latest search, if any, is gone
    QCOMPARE(w.bar()->findBox()->text(), QString());
    LineView* box = w.bar()->findBox();
    const auto shownIn = [box] {
        QList<QLabel*> shown;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                shown.append(label);
            }
        }
        return shown;
    };
    QCOMPARE(shownIn().size(), 1);
    QLabel* placeholder = shownIn().first();
    QCOMPARE(placeholder->text(), u"Find"_s);
    // On the box's line, where typing would put the text.
    const QRect line = box->cursorRect(0);
    const QRect at = placeholder->geometry();
    QCOMPARE(at.left(), line.left());
    QVERIFY(at.top() <= line.top() && at.bottom() >= line.bottom());
    QVERIFY(box->viewport()->rect().contains(at));
    QTest::keyClicks(box, u"t"_s);
    QVERIFY(shownIn().isEmpty());
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(shownIn().size(), 1);
}

void FindBarTest::matchOfANeedleThatMatchesInPartEverywhere_isSoughtInSlices()
{
    const qsizetype size = 20 << 20;
    Window w(QString(size, u'a') + u"ba"_s);
    QTest::keyClick(w.first, Qt::Key_F, Qt::ControlModifier);
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    const QString needle = QString(2000, u'a') + u"ba"_s;
    w.bar()->findBox()->setText(needle);
    QVERIFY(!w.first->hasSelection()); // not found within the first slice
    QTRY_COMPARE(w.first->selectedText(), needle);
    QCOMPARE(std::min(w.first->anchorPosition(), w.first->cursorPosition()), size - 2000);
    QVERIFY(timerRan); // the event loop went on between slices
    QTRY_COMPARE(w.count(), u"1 of 1"_s);
    // A needle longer than the text: no matches, at once.
    w.bar()->findBox()->setText(QString(size + 3, u'a'));
    QCOMPARE(w.count(), u"No matches"_s);
}

QTEST_MAIN(FindBarTest)
#include "test_find_bar.moc"

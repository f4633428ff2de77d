// What assistive technology finds in the main window: names, one text object per box, and
// answers to its piece queries anywhere in a text; the names and the find bar also as a screen
// reader walks them over AT-SPI.

#include "support/atspi_tree.h"
#include "support/main_window_fixture.h"
#include "support/modal_closer.h"
#include "support/shown_window.h"

#include <main_window/frm_main.h>
#include <textview/fast_text_view.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;

// The accessibility_ tests ask Qt's accessible objects directly inside the process, while the
// atspi_ tests walk the tree that AtspiTree reads and start with WS_REQUIRE_ATSPI. Each row gets a
// new window from the fixture.
class MainWindowAccessibilityTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void accessibility_namesBoxesAndHelpButtons_data();
    void accessibility_namesBoxesAndHelpButtons();
    void accessibility_oneTextObjectPerBox_data();
    void accessibility_oneTextObjectPerBox();
    void accessibility_piecesAnywhereAnswerAtOnce_data();
    void accessibility_piecesAnywhereAnswerAtOnce();
    void atspi_namesFromTheWindowDown_data();
    void atspi_namesFromTheWindowDown();
    void atspi_findBarInTheTreeWhileOpen_data();
    void atspi_findBarInTheTreeWhileOpen();
};

void MainWindowAccessibilityTest::init()
{
    openWindow();
}

void MainWindowAccessibilityTest::cleanup()
{
    closeWindow();
}

void MainWindowAccessibilityTest::accessibility_namesBoxesAndHelpButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");
    // Only atspi_namesFromTheWindowDown fetches this column; it shares these rows.
    QTest::addColumn<QString>("atspiRole"); // the role a screen reader is told over AT-SPI

    const QString text = u"text"_s;
    const QString button = u"push button"_s;
    // A box is called by the caption of the label beside it, and a button with a caption by that
    // caption. The help buttons show only a picture, so their names are texts of their own.
    QTest::newRow("txtUrl") << u"txtUrl"_s << u"URL Ws:"_s << text;
    QTest::newRow("txtSoapAction") << u"txtSoapAction"_s << u"Soap Action"_s << text;
    QTest::newRow("txtCampos") << u"txtCampos"_s << u"Fields to search"_s << text;
    QTest::newRow("txtCriterios") << u"txtCriterios"_s << u"Input Values"_s << text;
    QTest::newRow("txtXmlSoap") << u"txtXmlSoap"_s << u"XML Request"_s << text;
    QTest::newRow("txtWsResponse") << u"txtWsResponse"_s << u"XML response"_s << text;
    QTest::newRow("txtResult") << u"txtResult"_s << u"Result:"_s << text;
    QTest::newRow("btnUrl") << u"btnUrl"_s << u"Help: where to find the URL"_s << button;
    QTest::newRow("btnSoap") << u"btnSoap"_s << u"Help: where to find the SOAP action"_s << button;
    QTest::newRow("btnXml") << u"btnXml"_s << u"Help: where to find the XML request"_s << button;
    QTest::newRow("cmdRequest") << u"cmdRequest"_s << u"Get It!!"_s << button;
    QTest::newRow("cmdReadWsdl") << u"cmdReadWsdl"_s << u"Read WSDL..."_s << button;
    QTest::newRow("chkString") << u"chkString"_s << u"String Inputs?"_s << u"check box"_s;
}

void MainWindowAccessibilityTest::accessibility_namesBoxesAndHelpButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);

    // What a screen reader asks of the widget that takes the focus.
    QWidget* target = focusTarget(control<QWidget>(name));
    // Qt makes the interface on the first request and keeps it, so nothing is deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void MainWindowAccessibilityTest::accessibility_oneTextObjectPerBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    // Set for the three TextArea boxes and not for the four line boxes.
    QTest::addColumn<bool>("multiLine");

    QTest::newRow("txtUrl") << u"txtUrl"_s << u"lblUrl"_s << false;
    QTest::newRow("txtSoapAction") << u"txtSoapAction"_s << u"lblSoap"_s << false;
    QTest::newRow("txtCampos") << u"txtCampos"_s << u"lblFieldsSearch"_s << false;
    QTest::newRow("txtCriterios") << u"txtCriterios"_s << u"lblInputValues"_s << false;
    QTest::newRow("txtXmlSoap") << u"txtXmlSoap"_s << u"lblXmlRequest"_s << true;
    QTest::newRow("txtWsResponse") << u"txtWsResponse"_s << u"lblWsResponse"_s << true;
    QTest::newRow("txtResult") << u"txtResult"_s << u"lblResult"_s << true;
}

void MainWindowAccessibilityTest::accessibility_oneTextObjectPerBox()
{
    QFETCH(QString, box);
    QFETCH(QString, label);
    QFETCH(bool, multiLine);

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWidget* boxWidget = control<QWidget>(box);
    boxWidget->setFocus();
    // The box itself has to take the focus and not pass it to an inner widget, since the object
    // checked below must be the box's own.
    QCOMPARE(QApplication::focusWidget(), boxWidget);

    // What a screen reader finds below the window: the objects of the box, and those that say
    // they have the focus.
    QList<QAccessibleInterface*> ofTheBox;
    QList<QAccessibleInterface*> focused;
    // The list is a stack: an object is taken off its end and its children are put on, until the
    // whole tree below the window has been seen. No recursion is needed.
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(m_window.get())};
    while (!pending.isEmpty()) {
        QAccessibleInterface* object = pending.takeLast();
        for (int i = 0; i < object->childCount(); ++i) {
            pending.append(object->child(i));
        }
        auto* widget = qobject_cast<QWidget*>(object->object());
        // An object without a widget cannot count for the box, but it is still asked for the focus
        // below. Invisible objects are left out, as a screen reader does not present them.
        if (widget != nullptr && (widget == boxWidget || boxWidget->isAncestorOf(widget)) &&
            !object->state().invisible) {
            ofTheBox.append(object);
        }
        if (object->state().focused) {
            focused.append(object);
        }
    }
    // A second visible object, for example for an inner viewport, would make a reader meet the
    // same box twice.
    QCOMPARE(ofTheBox.size(), 1);
    QAccessibleInterface* text = ofTheBox.first();
    QCOMPARE(text->object(), boxWidget);
    QCOMPARE(text->role(), QAccessible::EditableText);
    QVERIFY(text->textInterface() != nullptr);
    // multiLine is a bit-field, which cannot be bound to the reference QCOMPARE takes, hence the
    // conversion to bool.
    QCOMPARE(bool(text->state().multiLine), multiLine);
    // Exactly one object may claim the focus; a parent or child that claimed it too would make the
    // list longer.
    QCOMPARE(focused, QList<QAccessibleInterface*>{text});

    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(control<QLabel>(label));
    QCOMPARE(text->text(QAccessible::Name), caption->text(QAccessible::Name));
    // The link is checked both ways: Label leads from the box to its caption, Labelled from the
    // caption back to the box. The pointers can be compared because Qt keeps one interface per
    // widget.
    const auto labelledBy = text->relations(QAccessible::Label);
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy.first().first, caption);
    const auto labelFor = caption->relations(QAccessible::Labelled);
    QCOMPARE(labelFor.size(), 1);
    QCOMPARE(labelFor.first().first, text);
}

void MainWindowAccessibilityTest::accessibility_piecesAnywhereAnswerAtOnce_data()
{
    QTest::addColumn<QString>("box");
    for (const char* box : {"txtUrl", "txtSoapAction", "txtCampos", "txtCriterios", "txtXmlSoap",
                            "txtWsResponse", "txtResult"}) {
        QTest::newRow(box) << QString::fromLatin1(box);
    }
    // This name and the next are not controls of the main window. They choose the two branches at
    // the start of the test that first open the find bar or the other window.
    QTest::newRow("txtAddress of Read WSDL") << u"txtAddress"_s;
    QTest::newRow("Find of XML Request's find bar") << u"Find of txtXmlSoap"_s;
}

// A screen reader asks for the word or sentence at the caret after End: with Qt's defaults that
// question never returned. Every kind of piece at every offset answers, with a piece of the text.
void MainWindowAccessibilityTest::accessibility_piecesAnywhereAnswerAtOnce()
{
    QFETCH(QString, box);
    QWidget* boxWidget = control<QWidget>(box);
    QPointer<QWidget> otherWindow;
    // This comes before the null test, because a name of this form finds no control either and
    // would otherwise end in the Ctrl+O branch.
    if (box.startsWith(u"Find of "_s)) { // the box of a text box's find bar
        // The prefix is 8 characters long, so "Find of txtXmlSoap" gives txtXmlSoap.
        QWidget* textBox = control<QWidget>(box.mid(8));
        textBox->setFocus();
        QTest::keyClick(textBox, Qt::Key_F, Qt::ControlModifier);
        boxWidget = QApplication::focusWidget();
        // The focus must have moved, and to a widget inside the text box; otherwise the text below
        // would be typed into the box itself.
        QVERIFY(boxWidget != textBox && textBox->isAncestorOf(boxWidget));
        QCOMPARE(QAccessible::queryAccessibleInterface(boxWidget)->text(QAccessible::Name),
                 u"Find"_s);
    } else if (boxWidget == nullptr) { // a box of the window Ctrl+O opens
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        // The QPointer turns null if the window is deleted, so the guard below never closes a
        // window that is gone.
        otherWindow = shownWindow<frmReadWsdl>();
        if (!otherWindow.isNull()) {
            boxWidget = otherWindow->findChild<QWidget*>(box);
        }
        QVERIFY(boxWidget != nullptr);
    }
    // Closes the other window on every later way out, a failed check included, so that it does not
    // stay open for the next row.
    const auto closeOther = qScopeGuard([&otherWindow] {
        if (!otherWindow.isNull()) {
            otherWindow->close();
        }
    });
    boxWidget->setFocus();
    // The text is typed into whatever the box already holds, so the length is asked for afterwards
    // and not assumed.
    QTest::keyClicks(boxWidget, u"Two words. And more"_s);
    // Puts the caret behind the last character, which the check of cursorPosition confirms. The
    // queries at offset length then ask about the caret's own place.
    QTest::keyClick(boxWidget, Qt::Key_End, Qt::ControlModifier);
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(boxWidget)->textInterface();
    QVERIFY(text != nullptr);
    const int length = text->characterCount();
    QCOMPARE(text->cursorPosition(), length);
    const QString whole = text->text(0, length);
    // Start, middle and end of the text, then four offsets that lie outside it: one past the end,
    // two negative ones and the largest int. Those must be answered too.
    for (const int offset :
         {0, length / 2, length, length + 1, -1, -2, std::numeric_limits<int>::max()}) {
        for (const auto type :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
              QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType,
                                                                int*, int*) const;
            // The three queries share one signature, so a member pointer can stand for each. With
            // 7 offsets and 6 kinds of piece that makes 126 calls per box.
            for (const Query query : {&QAccessibleTextInterface::textAtOffset,
                                      &QAccessibleTextInterface::textBeforeOffset,
                                      &QAccessibleTextInterface::textAfterOffset}) {
                // -3 is neither a position nor the -1 that stands for no piece, so a query that
                // leaves start or end unset fails the range check.
                int start = -3;
                int end = -3;
                const QString piece = (text->*query)(offset, type, &start, &end);
                const bool none = start == -1 && end == -1;
                QVERIFY(none || (0 <= start && start <= end && end <= length));
                // The returned text must agree with the returned range: start 4 and end 9 call for
                // the 5 characters from position 4. With no piece the text must be empty.
                QCOMPARE(piece, none ? QString() : whole.mid(start, end - start));
            }
        }
        (void)text->characterRect(offset);
    }
}

// The window as a screen reader walks it: each control of the window's table once, on screen,
// with its name and role.
void MainWindowAccessibilityTest::atspi_namesFromTheWindowDown_data()
{
    // Called from here, it adds its columns and rows to this test's table, so both tests expect
    // the same names.
    accessibility_namesBoxesAndHelpButtons_data();
}

void MainWindowAccessibilityTest::atspi_namesFromTheWindowDown()
{
    WS_REQUIRE_ATSPI();
    QFETCH(QString, accessibleName);
    QFETCH(QString, atspiRole);

    // The iterator and the node pointers below point into this tree, so it has to outlive them.
    const std::optional<AtspiNode> tree = AtspiTree::walk();
    QVERIFY(tree);
    // The tree's top level may hold more than one window, so the right one is picked by its title.
    const auto window =
        std::find_if(tree->children.begin(), tree->children.end(),
                     [this](const AtspiNode& top) { return top.name == m_window->windowTitle(); });
    QVERIFY2(window != tree->children.end(), qPrintable(tree->dump()));
    // Role and name are both needed: a label and its box share a name, such as "URL Ws:", and
    // differ only in role. More than one match would mean that a control is in the tree twice.
    const QList<const AtspiNode*> found = window->findAll(atspiRole, accessibleName);
    QVERIFY2(found.size() == 1, qPrintable(window->dump()));
    QVERIFY(found.first()->hasState(u"showing"_s));
    QVERIFY(found.first()->hasState(u"enabled"_s));
}

void MainWindowAccessibilityTest::atspi_findBarInTheTreeWhileOpen_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("count");

    // The letter a stands in three of the four tags, so the bar counts three matches and is on the
    // first.
    QTest::newRow("XML Request, three matches")
        << u"txtXmlSoap"_s << u"<a/><b/><a/><a/>"_s << u"a"_s << u"1 of 3"_s;
    QTest::newRow("XML response, none")
        << u"txtWsResponse"_s << u"<Answer/>"_s << u"Question"_s << u"No matches"_s;
    QTest::newRow("Result, one") << u"txtResult"_s << u"7"_s << u"7"_s << u"1 of 1"_s;
}

// After Ctrl+F the bar is below the box it searches, the focus in its Find box; after Escape it
// is gone from the tree.
void MainWindowAccessibilityTest::atspi_findBarInTheTreeWhileOpen()
{
    WS_REQUIRE_ATSPI();
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QString, count);

    auto* view = qobject_cast<FastTextView*>(focusTarget(control<QWidget>(box)));
    QVERIFY(view != nullptr);
    // Asked for before the bar opens, this name finds the box's node in both walks below.
    const QString boxName = QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name);
    // The text is set before the search, so the count depends on this row alone and not on what
    // the window starts with.
    view->setText(text);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    // Ctrl+F has moved the focus, so the needle goes to the widget that has it now and not to
    // view, whose text would change.
    QTest::keyClicks(QApplication::focusWidget(), needle);

    std::optional<AtspiNode> tree = AtspiTree::walk();
    QVERIFY(tree);
    const AtspiNode* boxNode = tree->find(u"text"_s, boxName);
    QVERIFY2(boxNode != nullptr, qPrintable(tree->dump()));
    // The open bar must be the box's only child. The cast gives QCOMPARE the same type on both
    // sides.
    QCOMPARE(boxNode->children.size(), std::size_t(1));
    const AtspiNode& bar = boxNode->children.front();
    QCOMPARE(bar.role, u"tool bar"_s);
    const AtspiNode* find = bar.find(u"text"_s, u"Find"_s);
    QVERIFY2(find != nullptr, qPrintable(boxNode->dump()));
    QCOMPARE(find->text, needle);
    // The Find box alone has the focus; the text box that contains it must not claim it as well.
    QCOMPARE(tree->focused(), QList<const AtspiNode*>{find});
    // The count is looked for as a label inside the bar, where a screen reader can read it.
    QVERIFY2(bar.findAll(u"label"_s, count).size() == 1, qPrintable(bar.dump()));
    const AtspiNode* matchCase = bar.find(u"check box"_s, u"Match case"_s);
    QVERIFY(matchCase != nullptr);
    // A newly opened bar searches without regard to case.
    QVERIFY(!matchCase->hasState(u"checked"_s));
    for (const QString& name : {u"Previous match"_s, u"Next match"_s, u"Close"_s}) {
        const QList<const AtspiNode*> buttons = bar.findAll(u"push button"_s, name);
        QVERIFY2(buttons.size() == 1, qPrintable(name));
        QVERIFY(buttons.first()->hasState(u"showing"_s));
    }

    // The focus is still in the Find box, so Escape is pressed there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The assignment destroys the old nodes, and with them what boxNode, find and matchCase point
    // to. boxNode is therefore looked up again, and the others must not be used from here on.
    tree = AtspiTree::walk();
    QVERIFY(tree);
    boxNode = tree->find(u"text"_s, boxName);
    QVERIFY(boxNode != nullptr);
    // The bar has to leave the tree when it closes; a hidden bar still listed below the box would
    // fail here.
    QVERIFY(boxNode->children.empty());
    QVERIFY(tree->find(u"text"_s, u"Find"_s) == nullptr);
    // The focus has to return to the box that was searched, so that reading goes on there.
    QCOMPARE(tree->focused(), QList<const AtspiNode*>{boxNode});
}

// This gives the accessibility tests a main function, and so a test program, of their own.
QTEST_MAIN(MainWindowAccessibilityTest)
#include "test_main_window_accessibility.moc"

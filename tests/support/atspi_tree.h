#pragma once

// The accessibility tree as a screen reader meets it: walked over AT-SPI by another process
// (tests/support/atspi-tree), from the application's windows down, not through Qt's in-process
// interfaces.
//
// Such a test runs in a session of its own: a virtual X screen (Qt's offscreen platform has no
// AT-SPI bridge, the xcb one does), a D-Bus session bus with the accessibility bus, and Qt's
// bridge switched on. Register it in its CMakeLists.txt beside the plain run, naming the test
// functions that walk the tree:
//
//     ws_add_atspi_test(test_sign_in_window test_sign_in_window_atspi
//                       signIn_atspiNames signIn_atspiFocus)
//
// and in the test, skip where that session is missing (the plain offscreen run):
//
//     void SignInTest::signIn_atspiNames()
//     {
//         WS_REQUIRE_ATSPI();
//         ... open the window, wait until it is exposed ...
//         const std::optional<AtspiNode> tree = AtspiTree::walk();
//         QVERIFY(tree);
//         const AtspiNode* window = tree->find(u"dialog"_s, u"Sign in"_s);
//         QVERIFY(window != nullptr);
//         const AtspiNode* user = window->find(u"text"_s, u"User name"_s);
//         QVERIFY(user != nullptr);
//         QVERIFY(user->hasState(u"focused"_s));
//     }
//
// (the names there stand for whatever the window's table gives). Roles and states are AT-SPI's
// names ("push button", "check box", "label", "text", "dialog"; a message box is an "alert", a
// window that is a plain QWidget a "filler"; "focused", "showing", "checked" ...); dump() prints
// a tree for a failure's message. The walk keeps the test's event loop running: Qt answers the
// walker's calls on the GUI thread, so a blocking wait would hang both. For a window shown with
// exec(), walk from a timer that fires inside its loop. ctest -L atspi runs every such test.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <vector>

// One object of the tree and the objects below it.
struct AtspiNode {
    QString role;
    QString name;
    QString description;
    QStringList states;
    std::optional<QString> text; // for objects with a text, its first few thousand characters
    std::vector<AtspiNode> children;

    bool hasState(const QString& state) const { return states.contains(state); }

    // The first object at or below this one, depth first, with the role and, unless it is
    // null, the name.
    const AtspiNode* find(const QString& wantedRole, const QString& wantedName = {}) const;
    // Every such object.
    QList<const AtspiNode*> findAll(const QString& wantedRole,
                                    const QString& wantedName = {}) const;
    // Every object at or below this one that says it has the focus.
    QList<const AtspiNode*> focused() const;
    // The tree as the walker printed it, for a failing test's message.
    QString dump(int depth = 0) const;
};

namespace AtspiTree {

// Whether the test runs in the session that tests/support/atspi-session starts.
bool available();

// This application's tree as it is now, with the event loop running meanwhile; nothing, with
// the reason as a test warning, if the walker fails.
std::optional<AtspiNode> walk();

} // namespace AtspiTree

// Skips the calling test function outside the AT-SPI session.
#define WS_REQUIRE_ATSPI()                                                                         \
    do {                                                                                           \
        if (!AtspiTree::available()) {                                                             \
            QSKIP("walks the AT-SPI tree: runs in its own session (ws_add_atspi_test)");           \
        }                                                                                          \
    } while (false)

/*
 * Turns the text of authentication challenges into sign-in questions, gives them to the sign-in
 * window and checks what its controls show, enable, tell accessibility and return. Helpers build a
 * question from the offered schemes and find controls by object name, so those names and the item
 * texts of the method box are a contract with the window. Tests of the window's look construct
 * frmSignIn themselves and show it where visibility or focus is compared. Tests that work the
 * window opened by askSignIn queue a zero timer first, because that call returns only when the
 * window is done; the timer's callback then finds the modal window and presses its buttons or
 * keys.
 */
#include <textview/line_view.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sign_in/frm_sign_in.h>

using namespace Qt::StringLiterals;

// QTest keeps table columns as meta-types, and requestText_data passes whole questions as a
// column. The macro has to stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(SignInQuestion)

namespace {

// Runs the program's own parser over header text, so one string can offer several schemes with
// their parameters, separated by commas.
AuthChallenge offering(QByteArrayView fields)
{
    AuthChallenge challenge;
    readChallenges(fields, challenge);
    return challenge;
}

// Defaults to a first attempt at a server, not a proxy, over plain HTTP and with no earlier user.
// A test that needs another case changes the single field on the returned copy.
SignInQuestion question(QByteArrayView offered, bool plainHttp = true)
{
    return SignInQuestion{.proxy = false,
                          .host = u"svc.example"_s,
                          .port = 8080,
                          .challenge = offering(offered),
                          .plainHttp = plainHttp,
                          .refusedAgain = false,
                          .userBefore = {}};
}

// Searches all descendants, and both the object name and the class must match, otherwise findChild
// gives null and the assertion stops the test in builds that keep assertions. The window may be
// const and its controls can still be changed.
template <typename Control> Control* control(const QWidget& window, const QString& name)
{
    auto* found = window.findChild<Control*>(name);
    Q_ASSERT(found != nullptr);
    return found;
}

QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

QStringList methodItems(const QWidget& window)
{
    auto* box = control<QComboBox>(window, u"cboMethod"_s);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items.append(box->itemText(i));
    }
    return items;
}

// The text must equal an item of the box. For a method that is not offered findText gives -1, and
// setting that index leaves the box with nothing selected.
void choose(const QWidget& window, const QString& method)
{
    auto* box = control<QComboBox>(window, u"cboMethod"_s);
    box->setCurrentIndex(box->findText(method));
}

} // namespace

// The window "Sign in" as a user and a screen reader meet it, offscreen through Qt's
// accessibility interfaces.
class SignInWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest pairs slots by name: a slot ending in _data fills the table, and the slot without that
    // ending runs once for each row. Renaming one of a pair means renaming the other.
    void requestText_data();
    void requestText();
    void methods_data();
    void methods();
    void method_showsAndHolds();
    void accessibleNames();
    void password_isHiddenFromScreenReaders();
    void refusedAgain_keepsUserAndEmptiesPassword();
    void ask_signIn_givesCredentials_data();
    void ask_signIn_givesCredentials();
    void ask_cancelled_data();
    void ask_cancelled();
    void ask_nothingKnownOffered_opensNothing();
};

void SignInWindowTest::requestText_data()
{
    QTest::addColumn<SignInQuestion>("asked");
    QTest::addColumn<QString>("text");

    // Schemes are expected in the order of the header, and the realm gets its line only where a
    // challenge carries one. The nonce is a parameter, not a scheme, so it must not turn up under
    // "Offered".
    QTest::newRow("service, realm") << question(R"(Digest realm="Orders", nonce="1", Basic)")
                                    << u"svc.example:8080 asks for a user name and password.\n"
                                       "Realm: Orders\nOffered: Digest, Basic"_s;
    SignInQuestion proxy = question("Negotiate, NTLM");
    proxy.proxy = true;
    QTest::newRow("proxy, no realm") << proxy
                                     << u"The proxy svc.example:8080 asks for a user name and "
                                        "password.\nOffered: Negotiate, NTLM"_s;
    // The refusal is a line of its own ahead of the request; the lines after it are the same as on
    // a first attempt.
    SignInQuestion refused = question(R"(Basic realm="r")");
    refused.refusedAgain = true;
    QTest::newRow("refused again")
        << refused
        << u"The user name or password was not accepted.\nsvc.example:8080 asks for a user "
           "name and password.\nRealm: r\nOffered: Basic"_s;
}

void SignInWindowTest::requestText()
{
    QFETCH(SignInQuestion, asked);
    QFETCH(QString, text);
    frmSignIn window(asked);
    QCOMPARE(control<QLabel>(window, u"lblRequest"_s)->text(), text);
    QCOMPARE(window.windowTitle(), u"Sign in"_s);
}

// Two separate rules are held here. The items follow the order of the header, while the item
// chosen at first follows a fixed preference: Digest, NTLM, Basic, then Kerberos. So "Negotiate,
// Basic, NTLM" lists Kerberos first and yet starts on NTLM, the third item.
void SignInWindowTest::methods_data()
{
    QTest::addColumn<QByteArray>("offered");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("Digest first of all")
        << QByteArray("Basic, Negotiate, NTLM, Digest")
        << QStringList{u"Basic"_s, u"Kerberos (system ticket)"_s, u"NTLM"_s, u"Digest"_s}
        << u"Digest"_s;
    QTest::newRow("NTLM before Basic and Kerberos")
        << QByteArray("Negotiate, Basic, NTLM")
        << QStringList{u"Kerberos (system ticket)"_s, u"Basic"_s, u"NTLM"_s} << u"NTLM"_s;
    QTest::newRow("Basic before Kerberos")
        << QByteArray("Negotiate, Basic") << QStringList{u"Kerberos (system ticket)"_s, u"Basic"_s}
        << u"Basic"_s;
    QTest::newRow("Kerberos alone")
        << QByteArray("Negotiate") << QStringList{u"Kerberos (system ticket)"_s}
        << u"Kerberos (system ticket)"_s;
    QTest::newRow("unknown schemes left out")
        << QByteArray("Bearer, Basic realm=x, Mutual") << QStringList{u"Basic"_s} << u"Basic"_s;
}

void SignInWindowTest::methods()
{
    QFETCH(QByteArray, offered);
    QFETCH(QStringList, items);
    QFETCH(QString, chosen);
    frmSignIn window(question(offered));
    QCOMPARE(methodItems(window), items);
    QCOMPARE(control<QComboBox>(window, u"cboMethod"_s)->currentText(), chosen);
}

void SignInWindowTest::method_showsAndHolds()
{
    frmSignIn window(question("Basic, Digest, NTLM, Negotiate"));
    // A child of a hidden window reports itself as not visible, so the rows that expect a visible
    // domain box or warning need the window on screen.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* user = control<LineView>(window, u"txtUser"_s);
    auto* password = control<QLineEdit>(window, u"txtPassword"_s);
    auto* domain = control<LineView>(window, u"txtDomain"_s);
    auto* domainLabel = control<QLabel>(window, u"lblDomain"_s);
    auto* warning = control<QLabel>(window, u"lblWarning"_s);

    // Shown and enabled are held apart: under Digest the domain box is hidden but still enabled,
    // under Kerberos it is both hidden and disabled. The member typed says whether the user enters
    // anything at all.
    struct Expected {
        QString method;
        bool domainShown;
        bool typed;
        bool warned;
    };
    // The rows share one window, so each also checks that the method before it is undone. Basic
    // after NTLM must hide the domain again, and Kerberos after Basic must both hide the warning
    // and empty its text.
    for (const Expected& row :
         {Expected{u"Digest"_s, false, true, false}, Expected{u"NTLM"_s, true, true, false},
          Expected{u"Basic"_s, false, true, true},
          Expected{u"Kerberos (system ticket)"_s, false, false, false}}) {
        choose(window, row.method);
        QVERIFY2(domain->isVisible() == row.domainShown, qPrintable(row.method));
        QCOMPARE(domainLabel->isVisible(), row.domainShown);
        QCOMPARE(user->isEnabled(), row.typed);
        QCOMPARE(password->isEnabled(), row.typed);
        QCOMPARE(domain->isEnabled(), row.typed);
        QCOMPARE(warning->isVisible(), row.warned);
        QCOMPARE(warning->text(),
                 row.warned ? u"The password goes over the network unencrypted."_s : QString());
    }

    // Over https:// Basic is sent encrypted: no warning.
    frmSignIn overTls(question("Basic", false));
    // Without showing this window the check below would pass whatever the label does.
    overTls.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overTls));
    QVERIFY(!control<QLabel>(overTls, u"lblWarning"_s)->isVisible());
}

void SignInWindowTest::accessibleNames()
{
    frmSignIn window(question(R"(Basic realm="r")"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // For the two message labels the accessible name is the text itself and the description says
    // what kind of message it is.
    QAccessibleInterface* request = accessible(control<QLabel>(window, u"lblRequest"_s));
    QCOMPARE(request->text(QAccessible::Description), u"Request"_s);
    QCOMPARE(request->text(QAccessible::Name),
             frmSignIn::requestText(question(R"(Basic realm="r")")));
    QAccessibleInterface* warning = accessible(control<QLabel>(window, u"lblWarning"_s));
    QCOMPARE(warning->text(QAccessible::Description), u"Warning"_s);
    QCOMPARE(warning->text(QAccessible::Name),
             u"The password goes over the network unencrypted."_s);

    struct Named {
        QString label;
        QString control;
        QString name;
    };
    for (const Named& named : {Named{u"lblMethod"_s, u"cboMethod"_s, u"Method"_s},
                               Named{u"lblUser"_s, u"txtUser"_s, u"User name"_s},
                               Named{u"lblPassword"_s, u"txtPassword"_s, u"Password"_s}}) {
        auto* label = control<QLabel>(window, named.label);
        // The buddy of the label is the outer control, while the accessible texts are read from
        // the widget that focusTarget gives for it; the two need not be the same widget.
        QWidget* box = focusTarget(control<QWidget>(window, named.control));
        QCOMPARE(label->text(), named.name);
        QCOMPARE(label->buddy(), control<QWidget>(window, named.control));
        QCOMPARE(accessible(box)->text(QAccessible::Description), named.name);
        if (named.control != u"cboMethod"_s) {
            QCOMPARE(accessible(box)->text(QAccessible::Name), named.name);
        }
    }
    choose(window, u"NTLM"_s);
    QCOMPARE(accessible(focusTarget(control<QWidget>(window, u"txtDomain"_s)))
                 ->text(QAccessible::Description),
             u"Domain"_s);

    auto* signIn = control<QPushButton>(window, u"cmdSignIn"_s);
    auto* cancel = control<QPushButton>(window, u"cmdCancel"_s);
    QCOMPARE(accessible(signIn)->text(QAccessible::Name), u"Sign in"_s);
    QCOMPARE(accessible(cancel)->text(QAccessible::Name), u"Cancel"_s);
    QVERIFY(signIn->isDefault());
    QVERIFY(accessible(signIn)->state().defaultButton);
}

void SignInWindowTest::password_isHiddenFromScreenReaders()
{
    frmSignIn window(question("Basic"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* password = control<QLineEdit>(window, u"txtPassword"_s);
    password->setFocus();
    QTest::keyClicks(password, u"Secret-1"_s);
    // Proves that the keys reached the box. On an empty box the checks for the missing secret
    // below would all pass without showing anything.
    QCOMPARE(window.credentials().password, u"Secret-1"_s);

    QAccessibleInterface* box = accessible(password);
    QCOMPARE(box->role(), QAccessible::EditableText);
    QVERIFY(box->state().passwordEdit);
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
        QVERIFY(!box->text(kind).contains(u"Secret"_s));
    }
    // The text interface is another way to read the content besides the four strings above, so it
    // is checked over its whole length.
    QAccessibleTextInterface* text = box->textInterface();
    QVERIFY(text != nullptr);
    QVERIFY(!text->text(0, text->characterCount()).contains(u"Secret"_s));
    // No label nor the title shows it.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        QVERIFY(!label->text().contains(u"Secret"_s));
    }
    QVERIFY(!window.windowTitle().contains(u"Secret"_s));
}

// The earlier user name is carried into the new window, the password is not, and the cursor waits
// in the one box still empty. The window has to be on screen before the focus can be compared.
void SignInWindowTest::refusedAgain_keepsUserAndEmptiesPassword()
{
    SignInQuestion asked = question(R"(Digest realm="r", nonce="1")");
    asked.refusedAgain = true;
    asked.userBefore = u"alice"_s;
    frmSignIn window(asked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(control<LineView>(window, u"txtUser"_s)->text(), u"alice"_s);
    QVERIFY(control<QLineEdit>(window, u"txtPassword"_s)->text().isEmpty());
    QVERIFY(control<QLabel>(window, u"lblRequest"_s)
                ->text()
                .startsWith(u"The user name or password was not accepted."_s));
    // What is left to type has the focus.
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(window, u"txtPassword"_s));
}

void SignInWindowTest::ask_signIn_givesCredentials_data()
{
    QTest::addColumn<QByteArray>("offered");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("byReturn");
    // Carried as an int and compared as one, so the table needs no meta-type for AuthScheme.
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("domain");

    QTest::newRow("Digest by the button") << QByteArray("Digest realm=x") << u"Digest"_s << false
                                          << int(AuthScheme::Digest) << QString();
    QTest::newRow("NTLM with a domain, by Return")
        << QByteArray("Negotiate, NTLM") << u"NTLM"_s << true << int(AuthScheme::Ntlm) << u"DOM"_s;
    // The test writes DOM into the domain box in every row, so the empty domain expected here
    // means that the text is dropped for methods other than NTLM.
    QTest::newRow("Basic leaves the domain")
        << QByteArray("NTLM, Basic") << u"Basic"_s << false << int(AuthScheme::Basic) << QString();
    QTest::newRow("Kerberos gives no user")
        << QByteArray("Negotiate, NTLM") << u"Kerberos (system ticket)"_s << false
        << int(AuthScheme::Negotiate) << QString();
}

void SignInWindowTest::ask_signIn_givesCredentials()
{
    QFETCH(QByteArray, offered);
    QFETCH(QString, method);
    QFETCH(bool, byReturn);
    QFETCH(int, scheme);
    QFETCH(QString, domain);

    QWidget parent;
    parent.show();
    // Must be queued before askSignIn, which blocks in the window's own event loop; that loop is
    // what fires the timer. The captured locals are still alive then, since the test is waiting
    // inside the call.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<frmSignIn*>(QApplication::activeModalWidget());
        // A failing check in here leaves only the callback, not the test function.
        QVERIFY(window != nullptr);
        QVERIFY(window->isModal());
        choose(*window, u"NTLM"_s);
        control<LineView>(*window, u"txtDomain"_s)->setText(u"DOM"_s);
        choose(*window, method);
        // Kerberos disables the boxes, and setText would fill even a disabled one, so text is
        // entered only where a user could type it.
        if (window->findChild<LineView*>(u"txtUser"_s)->isEnabled()) {
            control<LineView>(*window, u"txtUser"_s)->setText(u"alice"_s);
            control<QLineEdit>(*window, u"txtPassword"_s)->setText(u"Secret-1"_s);
        }
        if (byReturn) {
            QTest::keyClick(control<QLineEdit>(*window, u"txtPassword"_s), Qt::Key_Return);
        } else {
            control<QPushButton>(*window, u"cmdSignIn"_s)->click();
        }
    });
    const std::optional<Credentials> given = askSignIn(question(offered), &parent);
    QVERIFY(given);
    QCOMPARE(int(given->scheme), scheme);
    // With Kerberos the system ticket stands in for typed credentials, so user and password must
    // come back empty.
    const bool typed = given->scheme != AuthScheme::Negotiate;
    QCOMPARE(given->user, typed ? u"alice"_s : QString());
    QCOMPARE(given->password, typed ? u"Secret-1"_s : QString());
    QCOMPARE(given->domain, domain);
}

void SignInWindowTest::ask_cancelled_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("closing the window") << 2;
}

// Credentials are filled in before each way of leaving, so an empty result shows that typed text
// is discarded and not merely that nothing was entered. The values of how are 0 for the button, 1
// for the Escape key and 2 for closing the window.
void SignInWindowTest::ask_cancelled()
{
    QFETCH(int, how);
    QWidget parent;
    parent.show();
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<frmSignIn*>(QApplication::activeModalWidget());
        QVERIFY(window != nullptr);
        control<LineView>(*window, u"txtUser"_s)->setText(u"alice"_s);
        control<QLineEdit>(*window, u"txtPassword"_s)->setText(u"Secret-1"_s);
        if (how == 0) {
            control<QPushButton>(*window, u"cmdCancel"_s)->click();
        } else if (how == 1) {
            QTest::keyClick(control<QLineEdit>(*window, u"txtPassword"_s), Qt::Key_Escape);
        } else {
            window->close();
        }
    });
    QVERIFY(!askSignIn(question("Basic"), &parent));
}

// No timer is queued here: the call has to return by itself, and a window that did open would have
// nobody to close it.
void SignInWindowTest::ask_nothingKnownOffered_opensNothing()
{
    QVERIFY(!askSignIn(question("Bearer realm=x"), nullptr));
}

// Creates the QApplication that widgets need and runs the slots. As the test class is declared in
// this source file, the generated moc code has to be included after it.
QTEST_MAIN(SignInWindowTest)
#include "test_sign_in_window.moc"

// The windows "Untrusted certificate" and "Client certificate" as a user and a screen reader
// meet them, offscreen, through Qt's accessibility interfaces.
#include "support/atspi_tree.h"

#include <soap/certificate_description.h>
#include <textview/line_view.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <trust/client_certificate_window.h>
#include <trust/untrusted_certificate_window.h>

using namespace Qt::StringLiterals;

namespace {

// The subject and the issuer hold the same text on purpose: a search by text alone finds two
// labels, so the tests tell them apart by their accessible description. The two problems are
// expected in one label, joined by a line feed.
const CertificateDescription description{
    {u"self-signed certificate"_s, u"expired on 2020-02-01"_s},
    u"CN = loopback service"_s,
    u"CN = loopback service"_s,
    u"from 2020-01-01 to 2020-02-01"_s,
    u"AB:CD:EF"_s,
};

// Asks for the interface of the widget that focusTarget gives, not of the widget passed in, so the
// checks read what the keyboard focus would land on.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(focusTarget(widget));
}

// Runs work on the modal window once it shows.
void onModal(const std::function<void(QWidget*)>& work)
{
    // Call this before the call that opens the window: that call blocks, and the zero timer fires
    // once its event loop runs. The timer is good for one window, so a second window needs a
    // second onModal. The work is copied into the lambda and must end the window, or the blocking
    // call does not return. A failed QVERIFY in here leaves the lambda, not the test.
    QTimer::singleShot(0, [work] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        work(modal);
    });
}

} // namespace

// Slots ending in _data fill the rows for the slot of the same name. Some tests build a window
// directly and read it; others go through the asking functions, which block, and act on the window
// from onModal.
class TrustWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void untrusted_showsTheCertificate();
    void untrusted_choice_data();
    void untrusted_choice();
    void untrusted_askedModally();
    void client_request_data();
    void client_request();
    void client_boxes();
    void client_use_givesTheFiles();
    void client_takeFiles_emptiesThePassphrase();
    void client_escapeCancels();
    void atspi_rows_data();
    void atspi_rows();
};

void TrustWindowsTest::untrusted_showsTheCertificate()
{
    // The window is not shown here: texts, roles and the default button can be read from a hidden
    // window.
    UntrustedCertificateWindow window(description);
    QCOMPARE(window.windowTitle(), u"Untrusted certificate"_s);
    // Pairs of accessible description and accessible name: the description says which field the
    // label is, the name is the text it shows.
    const std::pair<QString, QString> labels[] = {
        {u"Problem"_s, u"self-signed certificate\nexpired on 2020-02-01"_s},
        {u"Subject"_s, u"CN = loopback service"_s},
        {u"Issuer"_s, u"CN = loopback service"_s},
        {u"Valid"_s, u"from 2020-01-01 to 2020-02-01"_s},
        {u"SHA-256 fingerprint"_s, u"AB:CD:EF"_s},
    };
    const QList<QLabel*> shown = window.findChildren<QLabel*>();
    for (const auto& [name, text] : labels) {
        const auto found = std::find_if(shown.begin(), shown.end(), [&name](QLabel* label) {
            return label->accessibleDescription() == name;
        });
        // Must come before the iterator is dereferenced below; on failure it leaves the test and
        // reports which field had no label.
        QVERIFY2(found != shown.end(), qPrintable(name));
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(*found);
        QCOMPARE(label->role(), QAccessible::StaticText);
        QCOMPARE(label->text(QAccessible::Description), name);
        QCOMPARE(label->text(QAccessible::Name), text);
    }
    QStringList buttons;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        buttons << QAccessible::queryAccessibleInterface(const_cast<QPushButton*>(button))
                       ->text(QAccessible::Name);
    }
    // Compared as a list, so an extra button, a missing one or another order fails too.
    QCOMPARE(buttons, QStringList({u"Trust for this run"_s, u"Load CA file..."_s, u"Cancel"_s}));
    auto* cancel = static_cast<QPushButton*>(window.controls().value(u"cmdCancel"_s));
    // With Cancel as the default, a stray Return does not trust the certificate; untrusted_choice
    // presses the key to prove it.
    QVERIFY(cancel->isDefault());
    QVERIFY(window.isModal());
}

void TrustWindowsTest::untrusted_choice_data()
{
    // A row gives either a button's name with key 0, or an empty name with the key to press.
    QTest::addColumn<QString>("button"); // empty: a key
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("choice");
    using Choice = UntrustedCertificateWindow::Choice;
    QTest::newRow("Trust for this run") << u"cmdTrust"_s << 0 << int(Choice::TrustForThisRun);
    QTest::newRow("Load CA file...") << u"cmdLoadCa"_s << 0 << int(Choice::LoadCaFile);
    QTest::newRow("Cancel") << u"cmdCancel"_s << 0 << int(Choice::Cancel);
    // This key and Return below must both end in Cancel, although no button is clicked.
    QTest::newRow("Escape") << QString() << int(Qt::Key_Escape) << int(Choice::Cancel);
    QTest::newRow("Return, the default") << QString() << int(Qt::Key_Return) << int(Choice::Cancel);
}

void TrustWindowsTest::untrusted_choice()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, choice);
    UntrustedCertificateWindow window(description);
    window.show();
    // The key rows need the window on screen first, since they send their key to whichever widget
    // has the focus.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (button.isEmpty()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    } else {
        static_cast<QPushButton*>(window.controls().value(button))->click();
    }
    // The window was opened with show, which returns at once, so the window object outlives its
    // closing and can still be asked for its choice and result.
    QVERIFY(!window.isVisible());
    QCOMPARE(int(window.choice()), choice);
    // Trust and Load CA both give Accepted, so the result alone cannot tell them apart; that is
    // why choice is compared as well.
    QCOMPARE(window.result(), choice == int(UntrustedCertificateWindow::Choice::Cancel)
                                  ? QDialog::Rejected
                                  : QDialog::Accepted);
}

void TrustWindowsTest::untrusted_askedModally()
{
    QWidget parent;
    parent.show();
    // Captured by reference and checked after the call returns, because a failed check inside the
    // lambda would not stop the test. The reference stays valid, as the asking call blocks in this
    // same function.
    bool modal = false;
    onModal([&modal](QWidget* window) {
        modal = window->isModal() && window->windowTitle() == u"Untrusted certificate"_s;
        window->findChild<QPushButton*>(u"cmdTrust"_s)->click();
    });
    QCOMPARE(askAboutUntrustedCertificate(description, &parent),
             UntrustedCertificateWindow::Choice::TrustForThisRun);
    QVERIFY(modal);
    // Closing the window without pressing a button must count as Cancel, not as trust.
    onModal([](QWidget* window) { window->close(); });
    QCOMPARE(askAboutUntrustedCertificate(description, &parent),
             UntrustedCertificateWindow::Choice::Cancel);
}

void TrustWindowsTest::client_request_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("text");
    // With no refusal the text is the request alone, without a leading blank; in the other rows
    // the refusal comes first, then one blank, then the same request.
    QTest::newRow("first") << QString() << u"127.0.0.1:8443 asks for a client certificate."_s;
    QTest::newRow("wrong passphrase")
        << u"The passphrase does not open this file."_s
        << u"The passphrase does not open this file. 127.0.0.1:8443 asks for a client "
           "certificate."_s;
    QTest::newRow("neither")
        << u"This file holds no certificate and key."_s
        << u"This file holds no certificate and key. 127.0.0.1:8443 asks for a client "
           "certificate."_s;
}

void TrustWindowsTest::client_request()
{
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    ClientCertificateWindow window(u"127.0.0.1:8443"_s, refusal);
    QCOMPARE(window.windowTitle(), u"Client certificate"_s);
    // As with the certificate's labels, the name carries the text and the description says what
    // the label is for.
    QAccessibleInterface* request = accessible(window.controls().value(u"lblRequest"_s));
    QCOMPARE(request->text(QAccessible::Description), u"Request"_s);
    QCOMPARE(request->text(QAccessible::Name), text);
}

void TrustWindowsTest::client_boxes()
{
    ClientCertificateWindow window(u"127.0.0.1:8443"_s, {});
    const Controls& controls = window.controls();
    QCOMPARE(accessible(controls.value(u"txtCertificate"_s))->text(QAccessible::Name),
             u"Certificate file"_s);
    QCOMPARE(accessible(controls.value(u"txtKey"_s))->text(QAccessible::Name), u"Key file"_s);
    QAccessibleInterface* passphrase = accessible(controls.value(u"txtPassphrase"_s));
    QCOMPARE(passphrase->text(QAccessible::Name), u"Passphrase"_s);
    QVERIFY(passphrase->state().passwordEdit);
    // The text is set after the interface was fetched, so the next check reads the box as it is
    // now and proves that a filled passphrase does not reach a screen reader.
    static_cast<QLineEdit*>(controls.value(u"txtPassphrase"_s))->setText(u"open sesame"_s);
    QVERIFY(!passphrase->text(QAccessible::Value).contains(u"open sesame"_s));
    // Both buttons carry the same name, which is why atspi_rows expects two nodes for it.
    for (const QString& browse : {u"cmdBrowseCertificate"_s, u"cmdBrowseKey"_s}) {
        QCOMPARE(accessible(controls.value(browse))->text(QAccessible::Name), u"Browse..."_s);
    }
    QVERIFY(static_cast<QPushButton*>(controls.value(u"cmdUse"_s))->isDefault());
    QCOMPARE(accessible(controls.value(u"cmdCancel"_s))->text(QAccessible::Name), u"Cancel"_s);
}

void TrustWindowsTest::client_use_givesTheFiles()
{
    QWidget parent;
    parent.show();
    onModal([](QWidget* window) {
        // The path is set directly, while the passphrase is typed key by key, so that Return comes
        // from a box that has the focus.
        window->findChild<LineView*>(u"txtCertificate"_s)->setText(u"/tmp/client.p12"_s);
        auto* passphraseBox = window->findChild<QLineEdit*>(u"txtPassphrase"_s);
        passphraseBox->setFocus();
        QTest::keyClicks(passphraseBox, u"open sesame"_s);
        QTest::keyClick(passphraseBox, Qt::Key_Return); // the default, "Use"
    });
    // Blocks until the work above has pressed Return. The optional is empty after a cancel, hence
    // the check before it is dereferenced.
    const std::optional<ClientCertificateFiles> files =
        askForClientCertificate(u"127.0.0.1:8443"_s, {}, &parent);
    QVERIFY(files);
    QCOMPARE(files->certificateFile, u"/tmp/client.p12"_s);
    // The key box was left blank, and the window accepts that and gives an empty path.
    QCOMPARE(files->keyFile, QString());
    QCOMPARE(files->passphrase.view(), "open sesame");
}

// Taken out, the passphrase is no longer in its box.
void TrustWindowsTest::client_takeFiles_emptiesThePassphrase()
{
    ClientCertificateWindow window(u"127.0.0.1:8443"_s, {});
    auto* box = static_cast<QLineEdit*>(window.controls().value(u"txtPassphrase"_s));
    box->setText(u"open sesame"_s);
    // The returned files are a temporary, so the view into the passphrase is read within this one
    // statement.
    QCOMPARE(window.takeFiles().passphrase.view(), "open sesame");
    QCOMPARE(box->text(), QString());
}

void TrustWindowsTest::client_escapeCancels()
{
    QWidget parent;
    parent.show();
    onModal([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
    // Escape gives an empty optional, which differs from files with empty paths.
    QVERIFY(!askForClientCertificate(u"127.0.0.1:8443"_s, {}, &parent));
}

// Both windows as a screen reader meets them: each label read by its text and described by its
// name, the boxes named by their labels, the passphrase a password box.
void TrustWindowsTest::atspi_rows_data()
{
    // The count is how many nodes in the window share the row's role and name.
    QTest::addColumn<bool>("client"); // "Client certificate"; else "Untrusted certificate"
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description"); // empty: not looked at
    QTest::addColumn<int>("count");

    const QString label = u"label"_s;
    const QString button = u"push button"_s;
    QTest::newRow("Problem") << false << label
                             << u"self-signed certificate\nexpired on 2020-02-01"_s << u"Problem"_s
                             << 1;
    // Subject and issuer have the same text, so two nodes match; atspi_rows then sorts them by
    // description.
    QTest::newRow("Subject") << false << label << u"CN = loopback service"_s << u"Subject"_s
                             << 2; // the issuer reads the same
    QTest::newRow("Valid") << false << label << u"from 2020-01-01 to 2020-02-01"_s << u"Valid"_s
                           << 1;
    QTest::newRow("SHA-256 fingerprint")
        << false << label << u"AB:CD:EF"_s << u"SHA-256 fingerprint"_s << 1;
    QTest::newRow("Trust for this run")
        << false << button << u"Trust for this run"_s << QString() << 1;
    QTest::newRow("Load CA file...") << false << button << u"Load CA file..."_s << QString() << 1;
    QTest::newRow("Cancel") << false << button << u"Cancel"_s << QString() << 1;
    QTest::newRow("Request") << true << label << u"127.0.0.1:8443 asks for a client certificate."_s
                             << u"Request"_s << 1;
    QTest::newRow("Certificate file")
        << true << u"text"_s << u"Certificate file"_s << QString() << 1;
    QTest::newRow("Key file") << true << u"text"_s << u"Key file"_s << QString() << 1;
    QTest::newRow("Passphrase") << true << u"password text"_s << u"Passphrase"_s << QString() << 1;
    // One for the certificate file and one for the key file.
    QTest::newRow("Browse...") << true << button << u"Browse..."_s << QString() << 2;
    QTest::newRow("Use") << true << button << u"Use"_s << QString() << 1;
    QTest::newRow("client Cancel") << true << button << u"Cancel"_s << QString() << 1;
}

void TrustWindowsTest::atspi_rows()
{
    WS_REQUIRE_ATSPI();
    QFETCH(bool, client);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, count);

    std::unique_ptr<QDialog> window;
    if (client) {
        window = std::make_unique<ClientCertificateWindow>(u"127.0.0.1:8443"_s, QString());
    } else {
        // The row's own description hides the certificate of that name, so the qualified name is
        // needed here.
        window = std::make_unique<UntrustedCertificateWindow>(::description);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const std::optional<AtspiNode> tree = AtspiTree::walk();
    QVERIFY(tree);
    // The search below starts from this dialog, so nodes elsewhere in the tree do not add to the
    // count.
    const AtspiNode* top =
        tree->find(u"dialog"_s, client ? u"Client certificate"_s : u"Untrusted certificate"_s);
    QVERIFY2(top != nullptr, qPrintable(tree->dump()));
    const QList<const AtspiNode*> found = top->findAll(role, name);
    QVERIFY2(found.size() == count, qPrintable(top->dump()));
    for (const AtspiNode* node : found) {
        QVERIFY(node->hasState(u"showing"_s));
        // In the Subject row one node is described "Subject" and passes; the other differs, so the
        // count must be 2 and its description "Issuer". In a row with count 1 any difference fails
        // at the first comparison.
        if (!description.isEmpty() && node->description != description) {
            QCOMPARE(count, 2); // the issuer, named "Issuer"
            QCOMPARE(node->description, u"Issuer"_s);
        }
    }
    // The loop above would accept two nodes both described "Issuer"; this demands at least one
    // with the row's description.
    if (!description.isEmpty()) {
        QVERIFY(std::any_of(found.begin(), found.end(), [&](const AtspiNode* node) {
            return node->description == description;
        }));
    }
}

// Provides main with a QApplication, which widgets need. The moc file is included after it because
// the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TrustWindowsTest)
#include "test_trust_windows.moc"

/*
 * Drives the real main window and "Read WSDL" against local servers that refuse requests without
 * credentials, and checks how the "Sign in" question behaves. A question runs in its own modal
 * loop while a press or reading waits, so a test first puts a SignInAnswerer in place, whose timer
 * fires inside that loop, records the window and answers it. Only then does the test start the
 * request, and afterwards it compares the records with the outcome and the main window's boxes.
 * After each test the windows' texts are searched for the passwords, and after the last one so are
 * the files in the temporary home.
 */
#include "support/atspi_tree.h"
#include "support/loopback_server.h"
#include "support/main_window_fixture.h"
#include "support/scoped_variable.h"
#include "support/sign_in_servers.h"
#include "support/soap_fixtures.h"

#include <main_window/frm_main.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <sign_in/frm_sign_in.h>
#include <wsdl/http_fetcher.h>
#include <wsdl/wsdl_reader.h>
#include <wsdl_window/frm_read_wsdl.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// Both clean-up steps search for this text as well as the right password, so it must stay
// distinctive enough not to turn up by chance in a window or a settings file.
const QString wrongPassword = u"Wrong-Pass-9"_s;

QString password()
{
    return QString::fromUtf16(SignInServers::password);
}

// What the user does in one "Sign in" window.
struct Answer {
    QString method; // as "Method" lists it; empty: Cancel
    QString user;
    QString secret;
    QString domain;
};

// What one "Sign in" window showed when it opened.
struct Seen {
    QString request;
    QStringList methods;
    QString method;
    QString user;
    QString passwordBox;
    QString warning; // empty when hidden
    bool domainShown = false;
    QString overWindow; // the objectName or class of the window it opened over
    // -1 stands for no override cursor at all. It cannot be mistaken for a shape, because Qt's
    // shapes start at 0 with the arrow.
    int cursorShape = -1;
    bool mainInputHeld = false; // "Get It!!" takes no input meanwhile
};

// Answers each "Sign in" window as it opens, one answer after the other, and records it.
class SignInAnswerer {
public:
    // onOpen, when given, sees each window before it is answered.
    explicit SignInAnswerer(QList<Answer> answers, std::function<void(frmSignIn&)> onOpen = {})
        : m_answers(std::move(answers)), m_onOpen(std::move(onOpen))
    {
        // The lambda holds this, which is sound because the timer is a member and dies with the
        // answerer. QTimer cannot be copied, so the answerer cannot be copied away from the
        // captured pointer either.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        // The timer needs a running event loop. The modal question supplies one while it is open,
        // and the tests' own waits supply one before that.
        m_timer.start(5);
    }
    // The list grows while events run, so read it after the press or the wait has ended. The
    // reference is valid only as long as the answerer lives.
    const QList<Seen>& seen() const { return m_seen; }

private:
    void poll()
    {
        // Only the modal window in front is looked at. Any other kind of modal window gives null
        // here and is left alone.
        auto* window = qobject_cast<frmSignIn*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible() || window == m_last) {
            return;
        }
        // Set before the window is answered, so that a later tick which finds the same window
        // still open does not record it again.
        m_last = window;
        Seen seen;
        seen.request = window->findChild<QLabel*>(u"lblRequest"_s)->text();
        auto* method = window->findChild<QComboBox*>(u"cboMethod"_s);
        for (int i = 0; i < method->count(); ++i) {
            seen.methods.append(method->itemText(i));
        }
        seen.method = method->currentText();
        seen.user = window->findChild<LineView*>(u"txtUser"_s)->text();
        seen.passwordBox = window->findChild<QLineEdit*>(u"txtPassword"_s)->text();
        auto* warning = window->findChild<QLabel*>(u"lblWarning"_s);
        // A hidden label can still hold text. Only what the user could see is recorded, so press
        // can expect an empty warning for the methods that show none.
        seen.warning = warning->isVisible() ? warning->text() : QString();
        seen.domainShown = window->findChild<LineView*>(u"txtDomain"_s)->isVisible();
        if (QWidget* over = window->parentWidget(); over != nullptr) {
            // The class name is what gets stored, for example frmMain after a press or frmReadWsdl
            // during a reading.
            seen.overWindow = QString::fromLatin1(over->metaObject()->className());
        }
        const QCursor* cursor = QApplication::overrideCursor();
        seen.cursorShape = cursor != nullptr ? int(cursor->shape()) : -1;
        // Over "Read WSDL" the parent is not a frmMain, so mainInputHeld keeps its false there and
        // says nothing about the main window.
        if (auto* main = qobject_cast<frmMain*>(window->parentWidget()); main != nullptr) {
            auto* request = main->findChild<QPushButton*>(u"cmdRequest"_s);
            // The hold is recognised by the button's focus policy: NoFocus while a press runs, and
            // StrongFocus again once it is over, which press checks at its end.
            seen.mainInputHeld = request->focusPolicy() == Qt::NoFocus;
        }
        m_seen.append(seen);
        // The callback may get the window closed by itself, and then there is nothing left to
        // click. If it leaves the window open, the answers below still apply, and with an empty
        // list that means Cancel.
        if (m_onOpen) {
            m_onOpen(*window);
            if (!window->isVisible()) {
                return;
            }
        }
        // m_seen already counts this window, so its answer has the index size - 1. With two
        // answers a third window makes 3 > 2 and is cancelled, so an unexpected question shows up
        // as a wrong count and not as a hang. The size test must come first, since it keeps the
        // index in range.
        if (m_seen.size() > m_answers.size() || m_answers[m_seen.size() - 1].method.isEmpty()) {
            window->findChild<QPushButton*>(u"cmdCancel"_s)->click();
            return;
        }
        const Answer& answer = m_answers[m_seen.size() - 1];
        // findText gives -1 when no item matches, and that would clear the choice. An answer must
        // therefore spell the method just as the list does, such as "Kerberos (system ticket)".
        method->setCurrentIndex(method->findText(answer.method));
        window->findChild<LineView*>(u"txtUser"_s)->setText(answer.user);
        window->findChild<QLineEdit*>(u"txtPassword"_s)->setText(answer.secret);
        // Set for every method, even when the Domain box is hidden. The answers for Basic and
        // Digest carry an empty domain.
        window->findChild<LineView*>(u"txtDomain"_s)->setText(answer.domain);
        window->findChild<QPushButton*>(u"cmdSignIn"_s)->click();
    }

    QList<Answer> m_answers;
    std::function<void(frmSignIn&)> m_onOpen;
    QList<Seen> m_seen;
    // A QPointer turns null when its window is deleted, so a later window that happens to get the
    // same address still counts as new.
    QPointer<frmSignIn> m_last;
    QTimer m_timer;
};

// Every text that any window of the application shows now.
QStringList shownTexts()
{
    QStringList texts;
    // allWidgets also returns child widgets and hidden ones, so a password left in a box that is
    // out of sight is found too.
    const QWidgetList windows = QApplication::allWidgets();
    for (const QWidget* widget : windows) {
        texts.append(widget->windowTitle());
        texts.append(widget->accessibleName());
        texts.append(widget->accessibleDescription());
        texts.append(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts.append(label->text());
        } else if (const auto* line = qobject_cast<const LineView*>(widget)) {
            texts.append(line->text());
        } else if (const auto* area = qobject_cast<const TextArea*>(widget)) {
            texts.append(area->text());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            // text() gives the real characters whatever the echo mode. A password box must
            // therefore be gone or emptied by the time cleanup looks, even though it would only
            // paint dots.
            texts.append(edit->text());
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
            texts.append(plain->toPlainText());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts.append(button->text());
        }
    }
    return texts;
}

// Asks window to close as a window manager does, with a WM_DELETE_WINDOW message.
void askToClose(const QWidget& window)
{
    // This interface exists only on X11 and is null elsewhere, so callers first check that the
    // platform is xcb and skip the test if not.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // Asks the X server for the number behind an atom's name and waits for the reply. The 0 lets
    // the server create the atom if nobody has used the name yet.
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t found = reply->atom;
        free(reply); // NOLINT(cppcoreguidelines-no-malloc): xcb's reply is malloc'd
        return found;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the server treat the data as 32-bit values, which is how data32 is filled
    // below.
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom("WM_PROTOCOLS");
    // A WM_PROTOCOLS message carries the protocol's atom first and a timestamp second.
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here this very process. The request thus comes back through Qt's event loop, and
    // unlike QWidget::close() nothing has closed yet when this function returns.
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers its requests. Without the flush the message could stay in this process while the
    // test waits for the window to close.
    xcb_flush(connection);
}

} // namespace

// Lets Answer travel in the test data columns. The macro specialises a Qt template, so it stands
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

// Signing in through the real main window and "Read WSDL" against the suite's servers: the
// question opens over the window that made the request, the same request goes again, what was
// given is kept for the run, written nowhere and shown nowhere.
class SignInPressTest : public QObject, private MainWindowFixture {
    Q_OBJECT

public:
    explicit SignInPressTest(QString home) : m_home(std::move(home)) {}

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init and cleanup around every data row, so each row opens a window of its own.
    // The rows of press need this: "Basic wrong then right" expects to be asked although "Basic
    // right" has just signed in to the same server.
    void init() { openWindow(); }
    void cleanup();
    void cleanupTestCase();

    void press_data();
    void press();
    void secondPressAsksNothing_data();
    void secondPressAsksNothing();
    void proxyThenService();
    void wsdlAndItsSchemaAskOnce();
    void basicWithTheFirstRequestUrlFirst();
    void escapeDuringTheRepeat();
    void questionTimeIsNotReadingTime();
    void closeMainWindowWhileAsked();
    void closeWhileAskedOverReadWsdl_data();
    void closeWhileAskedOverReadWsdl();
    void atspi_signInWindow();

private:
    // Presses "Get It!!" with the request to url and waits for the press's end.
    RequestPath::PressOutcome pressTo(const QString& url);
    // Opens "Read WSDL" from the main window and starts reading url.
    frmReadWsdl* readWsdl(const QString& url);
    QString placeOf(const QString& url) const;

    // One set of servers serves all tests and rows, so their addresses stay the same from the
    // first row to the last.
    SignInServers m_servers;
    QString m_home;
};

void SignInPressTest::initTestCase()
{
    // Qt Test runs this before any data function, and secondPressAsksNothing_data already needs
    // the servers' URLs.
    m_servers.start();
}

void SignInPressTest::cleanup()
{
    // The password appears in no text that any window shows.
    const QStringList texts = shownTexts();
    // This has to come before the windows are closed below, as closing can take the widgets and
    // their texts away.
    for (const QString& text : texts) {
        QVERIFY2(!text.contains(password()) && !text.contains(wrongPassword), qPrintable(text));
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // The main window is left to closeWindow. The others, such as a "Read WSDL" that a test
        // opened, are closed here so that they do not reach into the next row.
        if (window != m_window.get()) {
            window->close();
        }
    }
    closeWindow();
}

void SignInPressTest::cleanupTestCase()
{
    // Nothing the program wrote in its home and its XDG folders holds a password.
    QVERIFY(QDir(m_home).exists());
    // Proves that the program's home really is the folder searched below; otherwise the search
    // could pass on a folder nobody wrote to. Canonical paths are compared because a temporary
    // folder may be reached through a symbolic link.
    QCOMPARE(QDir(QDir::homePath()).canonicalPath(), QDir(m_home).canonicalPath());
    // Hidden is needed because settings usually lie in dot files and dot folders, and
    // Subdirectories because the XDG folders get folders of their own.
    QDirIterator files(m_home, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray bytes = file.readAll();
        for (const QString& secret : {password(), wrongPassword}) {
            QVERIFY2(!bytes.contains(secret.toUtf8()) &&
                         !bytes.contains(secret.toUtf8().toBase64()),
                     qPrintable(file.fileName()));
        }
    }
}

QString SignInPressTest::placeOf(const QString& url) const
{
    // Builds the host:port form in which the question names a server, for example somehost:8080.
    // QUrl gives port -1 when the URL names none, so the URL must state its port.
    const QUrl address(url);
    return address.host() + u':' + QString::number(address.port());
}

RequestPath::PressOutcome SignInPressTest::pressTo(const QString& url)
{
    control<LineView>(u"txtUrl"_s)->setText(url);
    control<LineView>(u"txtSoapAction"_s)->setText(u"urn:wscliente.test/Who"_s);
    control<TextArea>(u"txtXmlSoap"_s)->setText(SoapFixtures::request);
    control<LineView>(u"txtCampos"_s)->setText(u"WhoResult"_s);
    control<LineView>(u"txtCriterios"_s)->setText(u"a,b"_s);
    // The spy must exist before the click to catch the signal. Its wait counts only signals that
    // arrive after it is called, so this relies on the click returning before the press has ended.
    QSignalSpy ended(m_window.get(), &frmMain::pressFinished);
    control<QPushButton>(u"cmdRequest"_s)->click();
    if (!ended.wait(60000)) {
        // After 60 seconds without the signal the caller gets a default outcome, so a stuck press
        // does not block the whole run.
        return {};
    }
    return ended.first().first().value<RequestPath::PressOutcome>();
}

void SignInPressTest::press_data()
{
    QTest::addColumn<QString>("server"); // basic, digest, ntlm, negotiate
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QString>("result"); // a part of the Result box
    QTest::addColumn<QString>("status"); // the beginning of the Status label
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("chosen"); // chosen at first

    const QString user = QString::fromUtf16(SignInServers::user);
    const QString domain = QString::fromUtf16(SignInServers::domain);
    // Adds three rows for one server: the right password, a wrong one followed by the right one,
    // and Cancel. They expect one, two and one windows, which press reads from the length of the
    // answers. Cancel is an Answer with an empty method.
    const auto rows = [&](const char* name, const QString& server, const QString& method,
                          const QString& domainGiven, const QStringList& methods) {
        const Answer right{method, user, password(), domainGiven};
        const Answer wrong{method, user, wrongPassword, domainGiven};
        QTest::addRow("%s right", name)
            << server << QList<Answer>{right} << user << u"200"_s << methods << method;
        QTest::addRow("%s wrong then right", name)
            << server << QList<Answer>{wrong, right} << user << u"200"_s << methods << method;
        QTest::addRow("%s cancel", name) << server << QList<Answer>{Answer{}} << QString()
                                         << u"401 Unauthorized"_s << methods << method;
    };
    rows("Basic", u"basic"_s, u"Basic"_s, {}, {u"Basic"_s});
    rows("Digest", u"digest"_s, u"Digest"_s, {}, {u"Digest"_s});
    rows("NTLM", u"ntlm"_s, u"NTLM"_s, domain, {u"NTLM"_s});
    // The order of the list and the first choice differ here: Kerberos is listed first, yet NTLM
    // is the method expected to be chosen when the window opens.
    rows("NTLM where Negotiate comes first", u"negotiate"_s, u"NTLM"_s, domain,
         {u"Kerberos (system ticket)"_s, u"NTLM"_s});
    // The server is reached by its address, so choosing Kerberos must end in this message in the
    // Result box. No user, password or domain is given, because a ticket would take their place.
    QTest::addRow("Kerberos with no ticket")
        << u"negotiate"_s << QList<Answer>{Answer{u"Kerberos (system ticket)"_s, {}, {}, {}}}
        << u"No Kerberos ticket for 127.0.0.1: Kerberos needs the host's name, not its address"_s
        << QString() << QStringList{u"Kerberos (system ticket)"_s, u"NTLM"_s} << u"NTLM"_s;
}

void SignInPressTest::press()
{
    QFETCH(QString, server);
    QFETCH(QList<Answer>, answers);
    QFETCH(QString, result);
    QFETCH(QString, status);
    QFETCH(QStringList, methods);
    QFETCH(QString, chosen);

    const QString url = server == u"basic"_s    ? m_servers.basicUrl()
                        : server == u"digest"_s ? m_servers.digestUrl()
                        : server == u"ntlm"_s   ? m_servers.ntlmUrl()
                                                : m_servers.negotiateUrl();
    // Must be in place before pressTo, which does not return until the question has been answered.
    const SignInAnswerer answerer(answers);
    const RequestPath::PressOutcome outcome = pressTo(url);
    QVERIFY(outcome.exchanged);

    const QList<Seen>& seen = answerer.seen();
    // Checks both directions: a question too few and a question too many each fail here, before
    // the answers are indexed below.
    QCOMPARE(seen.size(), answers.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        const Seen& one = seen[i];
        const QString asks = placeOf(url) + u" asks for a user name and password."_s;
        // Only a repeated question opens with the refusal. For "wrong then right" the comparison
        // is false for the first window and true for the second.
        QCOMPARE(one.request.startsWith(u"The user name or password was not accepted.\n"_s), i > 0);
        QVERIFY2(one.request.contains(asks), qPrintable(one.request));
        QCOMPARE(one.methods, methods);
        QCOMPARE(one.method, chosen);
        // A repeated question offers the user name given last time, but the password box starts
        // empty every time.
        QCOMPARE(one.user, i > 0 ? answers[i - 1].user : QString());
        QCOMPARE(one.passwordBox, QString());
        QCOMPARE(one.warning, chosen == u"Basic"_s
                                  ? u"The password goes over the network unencrypted."_s
                                  : QString());
        QCOMPARE(one.domainShown, chosen == u"NTLM"_s);
        QCOMPARE(one.overWindow, u"frmMain"_s);
        // The press shows a wait cursor, so the question has to put an arrow over it for as long
        // as it expects input.
        QCOMPARE(one.cursorShape, int(Qt::ArrowCursor));
        QVERIFY(one.mainInputHeld);
    }
    // The press's hold and wait cursor end with it.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(control<QPushButton>(u"cmdRequest"_s)->focusPolicy(), Qt::StrongFocus);

    const QString resultBox = control<TextArea>(u"txtResult"_s)->text();
    QVERIFY2(resultBox.contains(result), qPrintable(resultBox));
    const QString statusLabel = control<QLabel>(u"lblStatus"_s)->text();
    QVERIFY2(statusLabel.startsWith(status), qPrintable(statusLabel));
    if (status.startsWith(u"401"_s)) {
        // Cancelled: the press ends with the 401 as any such response ends it.
        QCOMPARE(outcome.status, 401);
        QVERIFY(outcome.responseShown);
        QVERIFY(!control<TextArea>(u"txtWsResponse"_s)->text().isEmpty());
    }
}

void SignInPressTest::secondPressAsksNothing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<Answer>("answer");

    const QString user = QString::fromUtf16(SignInServers::user);
    const QString domain = QString::fromUtf16(SignInServers::domain);
    QTest::newRow("Basic, sent with the first request")
        << m_servers.basicUrl() << Answer{u"Basic"_s, user, password(), {}};
    QTest::newRow("Digest, at the first challenge")
        << m_servers.digestUrl() << Answer{u"Digest"_s, user, password(), {}};
    QTest::newRow("NTLM, at the first challenge")
        << m_servers.ntlmUrl() << Answer{u"NTLM"_s, user, password(), domain};
}

void SignInPressTest::secondPressAsksNothing()
{
    QFETCH(QString, url);
    QFETCH(Answer, answer);

    const QString user = QString::fromUtf16(SignInServers::user);
    {
        // The block ends this answerer before the next one starts. With both alive, the first
        // would go on polling and could answer a question that the second is meant to count.
        const SignInAnswerer answerer({answer});
        QCOMPARE(pressTo(url).status, 200);
        QCOMPARE(answerer.seen().size(), 1);
    }
    // With no answers, any question would be cancelled at once and counted, so a failure shows as
    // a number and not as a hang.
    const SignInAnswerer none({});
    const RequestPath::PressOutcome again = pressTo(url);
    QCOMPARE(again.status, 200);
    QCOMPARE(none.seen().size(), 0);
    QVERIFY2(again.result.endsWith(user), qPrintable(again.result)); // NTLM adds the domain
}

void SignInPressTest::proxyThenService()
{
    const ScopedVariable noProxy("no_proxy", "");
    const ScopedVariable httpProxy("http_proxy", m_servers.proxyUrl().toUtf8());
    const QString user = QString::fromUtf16(SignInServers::user);
    // Two answers for one press: the proxy asks first, and once it lets the request through, the
    // service behind it asks for its own credentials.
    const SignInAnswerer answerer(
        {Answer{u"Basic"_s, user, password(), {}}, Answer{u"Basic"_s, user, password(), {}}});
    const RequestPath::PressOutcome outcome = pressTo(m_servers.basicUrl());
    QCOMPARE(outcome.status, 200);
    QCOMPARE(outcome.result, user);
    const QList<Seen>& seen = answerer.seen();
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].request.startsWith(u"The proxy "_s + placeOf(m_servers.proxyUrl()) +
                                        u" asks for a user name and password."_s),
             qPrintable(seen[0].request));
    QCOMPARE(seen[0].warning, u"The password goes over the network unencrypted."_s);
    // startsWith rules out two things at once: that this is the proxy asking again, and that the
    // question opens with the line about a refused password.
    QVERIFY2(seen[1].request.startsWith(placeOf(m_servers.basicUrl())),
             qPrintable(seen[1].request));
}

frmReadWsdl* SignInPressTest::readWsdl(const QString& url)
{
    control<QPushButton>(u"cmdReadWsdl"_s)->click();
    frmReadWsdl* reading = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // A closed "Read WSDL" may still exist as a hidden top-level window, so only a visible one
        // counts. If none is found the result stays null, which callers must check.
        if (auto* found = qobject_cast<frmReadWsdl*>(window);
            found != nullptr && found->isVisible()) {
            reading = found;
        }
    }
    if (reading != nullptr) {
        reading->findChild<LineView*>(u"txtAddress"_s)->setText(url);
        reading->read();
    }
    return reading;
}

void SignInPressTest::wsdlAndItsSchemaAskOnce()
{
    const QString user = QString::fromUtf16(SignInServers::user);
    const SignInAnswerer answerer({Answer{u"Digest"_s, user, password(), {}}});
    frmReadWsdl* reading = readWsdl(m_servers.digestWsdlUrl());
    QVERIFY(reading != nullptr);
    auto* operations = reading->findChild<QListWidget*>();
    QTRY_COMPARE_WITH_TIMEOUT(operations->count(), 1, 60000);
    // A second question would find no answer left, be cancelled and raise this count to 2.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().overWindow, u"frmReadWsdl"_s);
    QVERIFY(answerer.seen().first().request.contains(u"Realm: Test realm"_s));
}

void SignInPressTest::basicWithTheFirstRequestUrlFirst()
{
    // Lets in whoever sends Basic credentials, naming them; asks the others.
    LoopbackServer server;
    // The reply repeats the Authorization header as the result, and the server keeps its requests,
    // so the test can see just which credentials went out.
    server.handle("/Who", [](const LoopbackServer::Request& request, RawConnection& connection) {
        const QByteArray given = request.header("Authorization");
        const QByteArray body =
            given.isNull() ? "<denied/>" : "<WhoResult>" + given + "</WhoResult>";
        LoopbackServer::reply(LoopbackServer::response(
            given.isNull() ? 401 : 200, body, "text/xml",
            given.isNull() ? "WWW-Authenticate: Basic realm=\"r\"\r\n" : ""))(request, connection);
    });
    const QString url = server.url(u"/Who"_s);
    {
        const SignInAnswerer answerer({Answer{u"Basic"_s, u"alice"_s, password(), {}}});
        QCOMPARE(pressTo(url).status, 200);
        QCOMPARE(answerer.seen().size(), 1);
    }
    const SignInAnswerer none({});
    // The first press took two requests: the bare one that got the 401, and its repeat with the
    // credentials.
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(pressTo(url).status, 200);
    // Sent unasked with the first request: one request more, with the credentials.
    QCOMPARE(server.requests().size(), 3);
    const QByteArray alice = "Basic " + (u"alice:"_s + password()).toUtf8().toBase64();
    QCOMPARE(server.requests().last().header("Authorization"), alice);

    // Credentials in the URL come first.
    QUrl withUser(url);
    withUser.setUserName(u"bob"_s);
    withUser.setPassword(u"pw"_s);
    // toString keeps the user name and the password in the URL, which toDisplayString would not.
    // The server still has alice's credentials on record from the earlier press, so bob arriving
    // shows which ones win.
    QCOMPARE(pressTo(withUser.toString()).status, 200);
    QCOMPARE(server.requests().last().header("Authorization"),
             "Basic " + QByteArray("bob:pw").toBase64());
    QCOMPARE(none.seen().size(), 0);
}

void SignInPressTest::escapeDuringTheRepeat()
{
    // Refused without credentials; with them, the answer never comes.
    LoopbackServer server;
    server.handle("/Who", [](const LoopbackServer::Request& request, RawConnection& connection) {
        if (request.header("Authorization").isNull()) {
            LoopbackServer::reply(LoopbackServer::response(
                401, "<denied/>", "text/xml", "WWW-Authenticate: Basic realm=\"r\"\r\n"))(
                request, connection);
        } else {
            LoopbackServer::silent()(request, connection);
        }
    });
    const SignInAnswerer answerer({Answer{u"Basic"_s, u"alice"_s, password(), {}}});
    QTimer escape;
    // The second request is the repeat with credentials, so a count of 2 means the question is
    // over and the press is waiting for the silent server. Pressing Escape earlier could hit the
    // question instead. The timer stops first, so that the key is pressed only once.
    connect(&escape, &QTimer::timeout, this, [this, &server, &escape] {
        if (server.requests().size() == 2) {
            escape.stop();
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        }
    });
    escape.start(20);
    const RequestPath::PressOutcome outcome = pressTo(server.url(u"/Who"_s));
    QCOMPARE(answerer.seen().size(), 1);
    // failure must be known to hold a value before its code is read on the next line.
    QVERIFY2(outcome.failure, qPrintable(QString::number(outcome.status) + u' ' + outcome.result +
                                         u' ' + QString::number(server.requests().size())));
    QCOMPARE(outcome.failure->code, int(FailureCode::Cancelled));
    QCOMPARE(control<TextArea>(u"txtResult"_s)->text(),
             u"Error: 1011 - The exchange was cancelled"_s);
}

void SignInPressTest::questionTimeIsNotReadingTime()
{
    // Uses the reader without any window, so the slot below stands in for the question and can
    // take as long as it likes.
    HttpBounds bounds;
    bounds.credentials = std::make_shared<CredentialStore>();
    WsdlReader reader(makeHttpFetcher(bounds));
    reader.setTotalBound(std::chrono::milliseconds(1500));
    int asked = 0;
    // The answer goes back through the pointer, so the slot must run before the signal returns.
    // Reader and test live in one thread, which makes the connection direct.
    connect(&reader, &WsdlReader::authenticationRequired, this,
            [&asked](const SignInQuestion&, std::optional<Credentials>* answer) {
                ++asked;
                // qWait keeps handling events, so a bound of 1500 ms that went on counting would
                // run out during these 2000 ms and end the reading with failed.
                QTest::qWait(2000); // longer than the whole reading may take
                *answer = Credentials{
                    AuthScheme::Digest, QString::fromUtf16(SignInServers::user), password(), {}};
            });
    QSignalSpy finished(&reader, &WsdlReader::finished);
    QSignalSpy failed(&reader, &WsdlReader::failed);
    reader.start(m_servers.digestWsdlUrl());
    // Waits for either end, so a failed reading is reported with its description at once and not
    // after 20 seconds.
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 20000));
    QVERIFY2(failed.isEmpty(),
             failed.isEmpty() ? ""
                              : qPrintable(failed.first().first().value<Failure>().description));
    QCOMPARE(asked, 1);
}

void SignInPressTest::closeMainWindowWhileAsked()
{
    if (QGuiApplication::platformName() != u"xcb"_s) {
        QSKIP("the window system's close request needs X11 (run in the AT-SPI session)");
    }
    // Tells a press that never asked apart from one whose question was ended by the closing
    // window.
    bool askedToClose = false;
    // The callback must return nothing, because the QTRY macro leaves it with a bare return on
    // failure. The answerer then finds the window closed and clicks nothing.
    const SignInAnswerer answerer({}, [this, &askedToClose](frmSignIn& window) {
        askedToClose = true;
        askToClose(*m_window);
        // The question ends as the request comes, from within the window's own loop.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    });
    const RequestPath::PressOutcome outcome = pressTo(m_servers.digestUrl());
    QVERIFY(askedToClose);
    QVERIFY(outcome.exchanged);
    // Closing counts as cancelling the exchange. A press that ended without a failure would give 0
    // here.
    QCOMPARE(outcome.failure ? outcome.failure->code : 0, int(FailureCode::Cancelled));
    QVERIFY(!m_window->isVisible());
    // No window is left on screen: the program ends as its last window closes.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void SignInPressTest::closeWhileAskedOverReadWsdl_data()
{
    QTest::addColumn<bool>("closingMain"); // the main window, or "Read WSDL" itself
    QTest::newRow("Read WSDL") << false;
    QTest::newRow("the main window") << true;
}

void SignInPressTest::closeWhileAskedOverReadWsdl()
{
    if (QGuiApplication::platformName() != u"xcb"_s) {
        QSKIP("the window system's close request needs X11 (run in the AT-SPI session)");
    }
    QFETCH(bool, closingMain);
    // Closing may delete the window, and the QPointer then turns null, which the wait below
    // accepts as closed.
    QPointer<frmReadWsdl> reading;
    const SignInAnswerer answerer({}, [&](frmSignIn& window) {
        // The cast gives both branches the common type QWidget, since two different window classes
        // cannot otherwise be the results of one conditional.
        askToClose(closingMain ? static_cast<QWidget&>(*m_window) : *reading);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    });
    // The callback uses reading, so this relies on readWsdl returning, and the pointer being set,
    // before the question opens.
    reading = readWsdl(m_servers.digestWsdlUrl());
    QVERIFY(!reading.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 20000);
    // The condition reads as one choice: for the main window it must be hidden; for "Read WSDL" it
    // must be either deleted or hidden.
    QTRY_VERIFY_WITH_TIMEOUT(
        closingMain ? !m_window->isVisible() : reading.isNull() || !reading->isVisible(), 10000);
    if (closingMain) {
        // "Read WSDL" stays, its reading ended with the 401 the question left.
        QVERIFY(reading->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            reading->findChild<QLabel*>(u"lblStatus"_s)->text().contains(u"401"_s), 10000);
    } else {
        QVERIFY(m_window->isVisible());
    }
}

void SignInPressTest::atspi_signInWindow()
{
    WS_REQUIRE_ATSPI();
    // Stays empty if the question never opened, so the first check below tells that case apart
    // from a window with the wrong contents.
    std::optional<AtspiNode> tree;
    const SignInAnswerer answerer({}, [&tree](frmSignIn& window) {
        // The password is typed before the tree is read, or the checks at the end would pass on an
        // empty box. The tree is read here because the window is gone once pressTo returns: with
        // no answers given, it is cancelled right after this callback.
        window.findChild<QLineEdit*>(u"txtPassword"_s)->setText(password());
        tree = AtspiTree::walk();
    });
    (void)pressTo(m_servers.ntlmUrl());
    QVERIFY(tree);
    const AtspiNode* window = tree->find(u"dialog"_s, u"Sign in"_s);
    QVERIFY2(window != nullptr, qPrintable(tree->dump()));
    const QString place = placeOf(m_servers.ntlmUrl());
    const AtspiNode* request =
        window->find(u"label"_s, place + u" asks for a user name and password.\nOffered: NTLM"_s);
    QVERIFY2(request != nullptr, qPrintable(window->dump()));
    QCOMPARE(request->description, u"Request"_s);
    // Qt names a combo box by its current text: "Method" is its description.
    const AtspiNode* method = window->find(u"combo box"_s, u"NTLM"_s);
    QVERIFY2(method != nullptr, qPrintable(window->dump()));
    QCOMPARE(method->description, u"Method"_s);
    for (const auto& [role, name] : {std::pair{u"text"_s, u"User name"_s},
                                     {u"text"_s, u"Domain"_s},
                                     {u"push button"_s, u"Sign in"_s},
                                     {u"push button"_s, u"Cancel"_s}}) {
        QVERIFY2(window->find(role, name) != nullptr, qPrintable(name + u'\n' + window->dump()));
    }
    const AtspiNode* secret = window->find(u"password text"_s, u"Password"_s);
    QVERIFY2(secret != nullptr, qPrintable(window->dump()));
    QCOMPARE(secret->description, u"Password"_s);
    // With the password typed, a screen reader asking for the box's text gets none.
    QCOMPARE(secret->text.value_or(QString()), QString());
    QVERIFY2(!window->dump().contains(password()), qPrintable(window->dump()));
}

int main(int argc, char** argv)
{
    // The program's home and XDG folders in a folder of the test's own, read at the end.
    QTemporaryDir home;
    // Set before QApplication is created, so that nothing built during its start can pick up the
    // user's real folders.
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        qputenv(name, home.path().toUtf8());
    }
    QApplication application(argc, argv);
    SignInPressTest test(home.path());
    // qExec returns 0 only when nothing failed, and that becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "test_sign_in_press.moc"

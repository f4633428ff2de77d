// The questions an exchange asks about TLS, answered in their windows as a user answers them,
// over real TLS servers on 127.0.0.1 with certificates made by openssl at test time: what each
// window shows, what each answer lets through for the run, and what reaches the server.
#include "support/greeting_service.h"
#include "support/soap_fixtures.h"
#include "support/test_certificates.h"
#include "support/tls_server.h"

#include <main_window/frm_main.h>
#include <soap/exchange.h>
#include <soap/tls_certificate.h>
#include <soap/tls_providers.h>
#include <soap/tls_trust.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>
#include <trust/client_certificate_window.h>
#include <trust/tls_answers.h>
#include <trust/untrusted_certificate_window.h>
#include <wsdl/http_fetcher.h>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Answers each modal window as it shows with the next step of a script, as a user would, and
// notes what each window showed: "problem: ..." for "Untrusted certificate", "request: ..."
// for "Client certificate", "message: ..." for a message box. Steps: "trust", "cancel",
// "ca FILE" (Load CA file..., then that file), "use CERT|KEY|PASSPHRASE", "ok".
class User {
public:
    // The questions open modal windows that run event loops of their own, and this timer fires
    // inside those loops, so the windows are answered while the code that opened them waits. The
    // certificates are kept by reference and must outlive the User.
    User(QStringList steps, const TestCertificates& files)
        : m_steps(std::move(steps)), m_files(files)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    QStringList seen;
    QStringList over;      // the title of the window each question opened over
    int windowsAtOnce = 0; // the most modal windows seen open together

private:
    // Returns null when no button has that object name; the callers click at once, so the names
    // here must match those in the windows.
    QPushButton* button(QWidget* window, const QString& name)
    {
        return window->findChild<QPushButton*>(name);
    }

    // Handles at most one window per tick. With the script "ca ca.key", "ok", "cancel", the first
    // tick presses Load CA, the next one fills in the file dialog and puts "ok" back, the message
    // box then uses up "ok", and the certificate window, shown again, gets "cancel".
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // No step is used up while no window is open, so a script does not depend on how long the
        // handshake takes.
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        int open = 0;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            open += window->isVisible() && window->isModal() ? 1 : 0;
        }
        // Keeps the largest number seen on a tick. Tests compare it with 1, so a question opened
        // on top of another would fail them.
        windowsAtOnce = std::max(windowsAtOnce, open);
        // A script that has run out cancels, so a question the test did not expect is still noted
        // and closed instead of holding the run up. The step is taken before the kind of window is
        // known, so a modal window of an unknown kind would use up one step per tick and stay
        // open.
        const QString step = m_steps.isEmpty() ? u"cancel"_s : m_steps.takeFirst();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(m_files.path(m_pendingFile));
            // QFileDialog::accept is protected, so it is invoked by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
            // The file dialog belongs to the "ca" step already taken, so the step drawn on this
            // tick goes back for the next window.
            m_steps.prepend(step);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << u"message: "_s + box->text();
            // The step drawn for a message box is dropped whatever it says; "ok" in a script only
            // holds its place.
            box->buttons().first()->click();
            return;
        }
        // Only question windows get this far, as file dialogs and message boxes have returned
        // above. A question opened without a parent, as in exchangeWith, adds nothing to over.
        if (modal->parentWidget() != nullptr) {
            over << modal->parentWidget()->window()->windowTitle();
        }
        if (modal->inherits("UntrustedCertificateWindow")) {
            seen << u"problem: "_s + modal->findChild<QLabel*>(u"lblProblem"_s)->text();
            if (step == u"trust"_s) {
                button(modal, u"cmdTrust"_s)->click();
            } else if (step.startsWith(u"ca "_s)) {
                // Remembered for a later tick, when the file dialog has become the active modal
                // window: "ca ca2.pem" leaves "ca2.pem".
                m_pendingFile = step.sliced(3);
                button(modal, u"cmdLoadCa"_s)->click();
            } else {
                button(modal, u"cmdCancel"_s)->click();
            }
            return;
        }
        if (modal->inherits("ClientCertificateWindow")) {
            seen << u"request: "_s + modal->findChild<QLabel*>(u"lblRequest"_s)->text();
            if (!step.startsWith(u"use "_s)) {
                button(modal, u"cmdCancel"_s)->click();
                return;
            }
            // Both bars must be in the step, as three parts are read without a check.
            // "client.p12||guess" gives the file, an empty key and the passphrase;
            // "client.pem|client.key|" gives an empty passphrase.
            const QStringList parts = step.sliced(4).split(u'|');
            modal->findChild<LineView*>(u"txtCertificate"_s)->setText(m_files.path(parts[0]));
            modal->findChild<LineView*>(u"txtKey"_s)
                ->setText(parts[1].isEmpty() ? QString() : m_files.path(parts[1]));
            modal->findChild<QLineEdit*>(u"txtPassphrase"_s)->setText(parts[2]);
            button(modal, u"cmdUse"_s)->click();
        }
    }

    QStringList m_steps;
    const TestCertificates& m_files;
    QString m_pendingFile;
    QTimer m_timer;
};

// What came of one exchange. If neither response nor failure is set, no end was seen within the
// wait. The number of questions is counted in the signal handlers, so it does not depend on which
// User answered them.
struct Outcome {
    std::optional<ExchangeResponse> response;
    std::optional<Failure> failure;
    int questions = 0;
};

// One exchange whose questions are answered in the windows into trust.
Outcome exchangeWith(const QString& url, HttpBounds bounds, TlsTrust& trust,
                     const std::shared_ptr<TlsTrust>& shared)
{
    // The bounds are the caller's copy, so a CA file set there stays in force. In these tests
    // trust and shared are the same object: the windows write their answers into it and the
    // exchange reads them from its bounds, which is how a later exchange comes to ask nothing.
    bounds.connect = 10s;
    bounds.idle = 10s;
    bounds.trust = shared;
    Exchange exchange(bounds);
    Outcome outcome;
    QObject::connect(&exchange, &Exchange::finished,
                     [&outcome](const ExchangeResponse& response) { outcome.response = response; });
    QObject::connect(&exchange, &Exchange::failed,
                     [&outcome](const Failure& failure) { outcome.failure = failure; });
    // The answer has to be filled in before the handler returns. The call in it comes back only
    // after the window is closed, so the emitting exchange waits at this point while the window's
    // event loop goes on serving timers and sockets.
    QObject::connect(&exchange, &Exchange::certificateUntrusted,
                     [&](const CertificateQuestion& question, TrustAnswer* answer) {
                         ++outcome.questions;
                         *answer = answerUntrustedCertificate(question, trust, nullptr);
                     });
    QObject::connect(&exchange, &Exchange::clientCertificateRequired,
                     [&](const ClientCertificateQuestion& question, TrustAnswer* answer) {
                         ++outcome.questions;
                         *answer = answerClientCertificate(question, trust, nullptr);
                     });
    exchange.start({"POST",
                    url,
                    {{u"Content-Type"_s, u"text/xml; charset=utf-8"_s}},
                    SoapFixtures::oneValueRequest.toUtf8()});
    // Waiting runs the event loop that carries the exchange, its windows and the User's timer.
    // After a minute it only warns; the caller then finds an empty outcome and fails on its own
    // checks.
    if (!QTest::qWaitFor([&] { return outcome.response || outcome.failure; }, 60000)) {
        qWarning("the exchange did not end");
    }
    return outcome;
}

} // namespace

// The certificate files are made once and shared by all tests, but no trust is: each test or data
// row makes its own TlsTrust, or in the main window's case a new window, so an answer given in one
// cannot spare another its question.
class TrustQuestionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void untrusted_data();
    void untrusted();
    void keyChangedAfterTrusting();
    void clientCertificate_data();
    void clientCertificate();
    void redirectToAnotherPlace();
    void endedWhileAsked_data();
    void endedWhileAsked();
    void nothingWrittenHoldsASecret();
    void mainWindow_asksOverItself();
    void readWsdl_asksOverItself_data();
    void readWsdl_asksOverItself();

private:
    QString path(const QString& file) const { return m_certificates.path(file); }

    TestCertificates m_certificates;
    TlsProviders m_providers;
};

// QTest calls this first and runs no test function if it fails, so the others can rely on the
// certificate files being there.
void TrustQuestionsTest::initTestCase()
{
    QVERIFY(m_providers.legacyLoaded());
    QVERIFY(m_certificates.make());
}

void TrustQuestionsTest::untrusted_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("testAuthorityTrusted"); // ca.pem stands for the system's
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("accepted");

    const QString selfSigned = u"problem: self-signed certificate"_s;
    const QString unknown = u"problem: issued by an authority this system does not know"_s;
    QTest::newRow("self-signed, trusted")
        << u"self-signed"_s << false << QStringList{u"trust"_s} << QStringList{selfSigned} << true;
    QTest::newRow("self-signed, cancelled") << u"self-signed"_s << false << QStringList{u"cancel"_s}
                                            << QStringList{selfSigned} << false;
    QTest::newRow("private CA loaded")
        << u"second"_s << true << QStringList{u"ca ca2.pem"_s} << QStringList{unknown} << true;
    // A file that holds a certificate, but not the issuer's, gives no message: the same question
    // simply comes back, hence the same text twice.
    QTest::newRow("wrong CA file: the window again")
        << u"second"_s << true << QStringList{u"ca self-signed.pem"_s, u"cancel"_s}
        << QStringList{unknown, unknown} << false;
    // The message names the file by its full path, known only once the certificates are made, so
    // the test body puts it in for %1.
    QTest::newRow("CA file without a certificate")
        << u"second"_s << true << QStringList{u"ca ca.key"_s, u"ok"_s, u"cancel"_s}
        << QStringList{unknown, u"message: The file %1 holds no certificate."_s, unknown} << false;
    // The issuer is trusted in this row and the next, which leaves the date, or the name, as the
    // one problem to show.
    QTest::newRow("expired, trusted") << u"expired"_s << true << QStringList{u"trust"_s}
                                      << QStringList{u"problem: expired on 2020-02-01"_s} << true;
    QTest::newRow("another name, cancelled")
        << u"other-host"_s << true << QStringList{u"cancel"_s}
        << QStringList{u"problem: made for localhost, service.example, not 127.0.0.1"_s} << false;
}

void TrustQuestionsTest::untrusted()
{
    QFETCH(QString, certificate);
    QFETCH(bool, testAuthorityTrusted);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, seen);
    QFETCH(bool, accepted);
    for (QString& line : seen) {
        line.replace(u"%1"_s, path(u"ca.key"_s));
    }

    TlsServer server(path(certificate + u".pem"_s), path(certificate + u".key"_s));
    HttpBounds bounds;
    if (testAuthorityTrusted) {
        bounds.caFile = path(u"ca.pem"_s);
    }
    auto trust = std::make_shared<TlsTrust>();
    // Has to exist before the exchange starts, because exchangeWith returns only after every
    // question has been answered.
    const User user(steps, m_certificates);
    const Outcome outcome = exchangeWith(server.url(), bounds, *trust, trust);
    QCOMPARE(user.seen, seen);
    QCOMPARE(user.windowsAtOnce, 1);
    QCOMPARE(bool(outcome.response), accepted);
    // Nothing of HTTP before the user let the certificate through, and once after.
    QCOMPARE(server.requests, accepted ? 1 : 0);
    if (!accepted) {
        QCOMPARE(server.bytesReceived, 0);
        // Today's error text.
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->code, 60);
        QVERIFY2(errorText(*outcome.failure).startsWith(u"Error: 60 - SSL"_s),
                 qPrintable(errorText(*outcome.failure)));
        return;
    }
    QCOMPARE(outcome.response->body, SoapFixtures::answer);
    // The second exchange asks nothing.
    const User later({}, m_certificates);
    const Outcome again = exchangeWith(server.url(), bounds, *trust, trust);
    QVERIFY(again.response);
    // The first User is still ticking beside the later one, and either could close an unexpected
    // window. Counting the questions in the exchange catches it in both cases.
    QCOMPARE(again.questions, 0);
    QVERIFY(later.seen.isEmpty());
}

// The change of key is set up the other way round: the trust is given the key of self-signed-again
// for this place beforehand, while the server shows self-signed. To the exchange that is a place
// whose key is no longer the one it trusted.
void TrustQuestionsTest::keyChangedAfterTrusting()
{
    // The place shows another key later (a server in its place with another certificate).
    auto trust = std::make_shared<TlsTrust>();
    QString url;
    {
        TlsServer first(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
        url = first.url();
        // The place includes the port, which is known only once the server is listening, so the
        // key cannot be trusted any earlier.
        trust->trustKey(
            tlsPlace(url),
            readCertificate(m_certificates.read(u"self-signed-again.pem"_s))->publicKeyPin);
        const User user({u"trust"_s}, m_certificates);
        const Outcome outcome = exchangeWith(url, {}, *trust, trust);
        QCOMPARE(user.seen, QStringList{u"problem: its key changed since you trusted it"_s});
        QVERIFY(outcome.response);
        QCOMPARE(first.requests, 1);
    }
}

void TrustQuestionsTest::clientCertificate_data()
{
    QTest::addColumn<bool>("serverTrusted");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("accepted");

    const QString pass = TestCertificates::passphrase;
    const QString asks = u"asks for a client certificate."_s;
    // %1 stands for the server's port and, further down, %2 for the path of the missing file; both
    // are filled in when the row runs.
    const QString request = u"request: 127.0.0.1:%1 "_s + asks;
    const QString wrong =
        u"request: The passphrase does not open this file. 127.0.0.1:%1 "_s + asks;
    const QString neither =
        u"request: This file holds no certificate and key. 127.0.0.1:%1 "_s + asks;
    // The two versions refuse a missing client certificate at different moments: TLS 1.2 within
    // the handshake, TLS 1.3 only after the client has finished its own side of it. The question
    // must come up in both.
    for (const QString& tls : {u"1.3"_s, u"1.2"_s}) {
        const QByteArray suffix = ", TLS " + tls.toLatin1();
        QTest::newRow((QByteArray("PEM, key apart") + suffix).constData())
            << true << tls << QStringList{u"use client.pem|client.key|"_s} << QStringList{request}
            << true;
        QTest::newRow((QByteArray("PKCS#12") + suffix).constData())
            << true << tls << QStringList{u"use client.p12||"_s + pass} << QStringList{request}
            << true;
        QTest::newRow((QByteArray("cancel") + suffix).constData())
            << true << tls << QStringList{u"cancel"_s} << QStringList{request} << false;
    }
    QTest::newRow("PEM, key encrypted")
        << true << u"1.3"_s << QStringList{u"use client.pem|client-locked.key|"_s + pass}
        << QStringList{request} << true;
    QTest::newRow("legacy PKCS#12")
        << true << u"1.3"_s << QStringList{u"use client-legacy.p12||"_s + pass}
        << QStringList{request} << true;
    // A wrong passphrase does not end the exchange: the window comes back with the reason in front
    // of the request, and the second step answers it.
    QTest::newRow("wrong passphrase, then the right one")
        << true << u"1.3"_s << QStringList{u"use client.p12||guess"_s, u"use client.p12||"_s + pass}
        << QStringList{request, wrong} << true;
    QTest::newRow("not a certificate, then cancel")
        << true << u"1.3"_s << QStringList{u"use client.ext||"_s, u"cancel"_s}
        << QStringList{request, neither} << false;
    QTest::newRow("a file that cannot be read, then cancel")
        << true << u"1.3"_s << QStringList{u"use missing.pem||"_s, u"cancel"_s}
        << QStringList{request, u"request: The file %2 cannot be read: No such file or "
                                u"directory. 127.0.0.1:%1 "_s +
                                    asks}
        << false;
    // No CA file is set here, so two questions come in turn: first whether to trust the server,
    // then for the client's certificate. The key part of the last step is empty because
    // client-both.pem is given alone.
    QTest::newRow("server's certificate trusted first")
        << false << u"1.3"_s
        << QStringList{u"trust"_s, u"use client-both.pem||"_s}
        // The server sends its authority with its certificate: a self-signed one in the chain.
        << QStringList{u"problem: self-signed certificate"_s, request} << true;
}

void TrustQuestionsTest::clientCertificate()
{
    QFETCH(bool, serverTrusted);
    QFETCH(QString, tls);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, seen);
    QFETCH(bool, accepted);

    GreetingService server;
    server.start(u"client_certificate_service.py"_s, u"https"_s,
                 {path(u"loopback.pem"_s), path(u"loopback.key"_s), path(u"ca.pem"_s), tls});
    const QString port = QString::number(QUrl(server.url()).port());
    for (QString& line : seen) {
        // The port goes in first: being digits only, it cannot bring in a %2, and a path put in
        // afterwards is not searched for %1.
        line.replace(u"%1"_s, port).replace(u"%2"_s, path(u"missing.pem"_s));
    }
    HttpBounds bounds;
    if (serverTrusted) {
        bounds.caFile = path(u"ca.pem"_s);
    }
    auto trust = std::make_shared<TlsTrust>();
    const User user(steps, m_certificates);
    const Outcome outcome = exchangeWith(server.url(), bounds, *trust, trust);
    QCOMPARE(user.seen, seen);
    QCOMPARE(user.windowsAtOnce, 1);
    QCOMPARE(bool(outcome.response), accepted);
    if (!accepted) {
        // Ended as a refused handshake ends today.
        QVERIFY(outcome.failure);
        // The same refusal is expected whether the user cancelled at once or after a file that
        // could not be used.
        QCOMPARE(outcome.failure->tls, TlsRefusal::ClientCertificateWanted);
        return;
    }
    // The name in the answer comes from the certificate, so this shows that the chosen one reached
    // the service and not merely that the connection was let through.
    QVERIFY2(outcome.response->body.contains("<WhoAmIResult>Test Client</WhoAmIResult>"),
             outcome.response->body.constData());
    // Used for that place for the run: the second exchange asks nothing.
    const Outcome again = exchangeWith(server.url(), bounds, *trust, trust);
    QVERIFY(again.response);
    // The passphrase and the files are not asked for again either, although this is a new
    // Exchange: the trust it shares with the first is what carries them over.
    QCOMPARE(again.questions, 0);
}

// A redirect from a place whose key is trusted to another place: that place has a handshake of
// its own (the first place's key is not carried there) and a question of its own.
void TrustQuestionsTest::redirectToAnotherPlace()
{
    TlsServer first(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
    TlsServer second(path(u"self-signed-again.pem"_s), path(u"self-signed-again.key"_s));
    first.location = second.url().toUtf8();
    auto trust = std::make_shared<TlsTrust>();
    const QByteArray firstKey =
        readCertificate(m_certificates.read(u"self-signed.pem"_s))->publicKeyPin;
    trust->trustKey(tlsPlace(first.url()), firstKey);

    // One step for one expected question. If the first place asked as well, it would use up
    // "trust", and the second would be cancelled and show up as another entry in seen.
    const User user({u"trust"_s}, m_certificates);
    const Outcome outcome = exchangeWith(first.url(), {}, *trust, trust);
    QCOMPARE(user.seen, QStringList{u"problem: self-signed certificate"_s});
    QVERIFY(outcome.response);
    QCOMPARE(outcome.response->body, SoapFixtures::answer);
    // The redirect was followed before the question: the request is made again where it led.
    QCOMPARE(first.requests, 1);
    QCOMPARE(second.requests, 1);
    // Trusting the second place adds its key under that place and leaves the first one's as it
    // was.
    QCOMPARE(trust->trustedKey(tlsPlace(first.url())), firstKey);
    QCOMPARE(trust->trustedKey(tlsPlace(second.url())),
             readCertificate(m_certificates.read(u"self-signed-again.pem"_s))->publicKeyPin);
}

// The exchange is cancelled, or deleted, while its question's window is open: the window closes
// later and nothing more comes of the question.
void TrustQuestionsTest::endedWhileAsked_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("cancelled") << false;
    QTest::newRow("deleted") << true;
}

// Uses no User, because the click on Trust must come after the exchange has ended. Two timers fire
// inside the window's event loop: the first ends the exchange after 100 ms, the second clicks 100
// ms later, so the answer arrives for an exchange that is cancelled or gone.
void TrustQuestionsTest::endedWhileAsked()
{
    QFETCH(bool, deleted);
    TlsServer server(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
    auto trust = std::make_shared<TlsTrust>();
    HttpBounds bounds;
    bounds.trust = trust;
    // QPointer turns null when the exchange is deleted, which is what the deleted row waits for.
    QPointer<Exchange> exchange = new Exchange(bounds);
    int failures = 0;
    std::optional<Failure> failure;
    QObject::connect(exchange, &Exchange::failed, [&](const Failure& failed) {
        ++failures;
        failure = failed;
    });
    QObject::connect(exchange, &Exchange::certificateUntrusted,
                     [&](const CertificateQuestion& question, TrustAnswer* answer) {
                         QTimer::singleShot(100, [&] {
                             if (deleted) {
                                 // The deletion is carried out by the window's event loop, so the
                                 // exchange goes while the handler of its own signal is still on
                                 // the stack.
                                 exchange->deleteLater();
                             } else {
                                 exchange->cancel();
                             }
                             QTimer::singleShot(100, [] {
                                 QApplication::activeModalWidget()
                                     ->findChild<QPushButton*>(u"cmdTrust"_s)
                                     ->click();
                             });
                         });
                         *answer = answerUntrustedCertificate(question, *trust, nullptr);
                     });
    exchange->start({"POST", server.url(), {}, SoapFixtures::oneValueRequest.toUtf8()});
    if (deleted) {
        QTRY_VERIFY_WITH_TIMEOUT(exchange.isNull(), 30000);
        // A deleted exchange reports nothing, not even that it was cancelled.
        QCOMPARE(failures, 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 30000);
        QCOMPARE(failure->code, FailureCode::Cancelled);
        // The click comes 100 ms after the cancel, so this wait outlasts it: isRunning is asked
        // after the late answer, which must not have started the exchange again.
        QTest::qWait(300);
        QVERIFY(!exchange->isRunning());
        // The exchange was made without a parent, so the cancelled row has to delete it itself.
        delete exchange;
    }
    // Leaves time for a request sent by mistake to arrive before the server's count is read.
    QTest::qWait(200);
    QCOMPARE(server.requests, 0);
}

// HOME and the XDG folders point into a temporary folder (see main): after a client certificate
// was given, no file there holds the passphrase or the key.
void TrustQuestionsTest::nothingWrittenHoldsASecret()
{
    GreetingService server;
    server.start(u"client_certificate_service.py"_s, u"https"_s,
                 {path(u"loopback.pem"_s), path(u"loopback.key"_s), path(u"ca.pem"_s)});
    HttpBounds bounds;
    bounds.caFile = path(u"ca.pem"_s);
    auto trust = std::make_shared<TlsTrust>();
    {
        const User user({u"use client.p12||"_s + TestCertificates::passphrase}, m_certificates);
        // The exchange must succeed, or the passphrase and the key might never have been used and
        // the scan below would say nothing.
        QVERIFY(exchangeWith(server.url(), bounds, *trust, trust).response);
    }
    const QByteArray key = m_certificates.read(u"client.key"_s);
    const QByteArray keyBody = key.split('\n').value(1); // a line of its base64
    QVERIFY(!keyBody.isEmpty());
    int scanned = 0;
    // The XDG folders lie inside this home, so one walk covers them too. Hidden files have to be
    // asked for, as they are left out otherwise.
    QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++scanned;
        QVERIFY2(!bytes.contains(TestCertificates::passphrase.toUtf8()),
                 qPrintable(file.fileName()));
        QVERIFY2(!bytes.contains(keyBody), qPrintable(file.fileName()));
        // Catches a key written in another form or wrapped at another width, in which the line
        // taken above would not turn up.
        QVERIFY2(!bytes.contains("PRIVATE KEY"), qPrintable(file.fileName()));
    }
    qInfo("%d files written under the temporary home", scanned);
}

// A press in the main window: the question opens over it, the trust is the window's, and the
// second press asks nothing.
void TrustQuestionsTest::mainWindow_asksOverItself()
{
    TlsServer server(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
    frmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<LineView*>(u"txtUrl"_s)->setText(server.url());
    window.findChild<LineView*>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    // Names the element whose value the window takes from the answer; it is the 7 checked after
    // the first press.
    window.findChild<LineView*>(u"txtCampos"_s)->setText(u"GetValueResult"_s);
    window.findChild<TextArea*>(u"txtXmlSoap"_s)->setText(SoapFixtures::oneValueRequest);
    // The wait runs the event loop in which the User answers the question. A QVERIFY that fails in
    // here leaves only this lambda, and the checks after the call still run.
    const auto press = [&window] {
        QSignalSpy ended(&window, &frmMain::pressFinished);
        QTest::mouseClick(window.findChild<QPushButton*>(u"cmdRequest"_s), Qt::LeftButton);
        QVERIFY(ended.wait(60000));
    };
    const User user({u"trust"_s}, m_certificates);
    press();
    QCOMPARE(user.seen, QStringList{u"problem: self-signed certificate"_s});
    QCOMPARE(user.over, QStringList{window.windowTitle()});
    QCOMPARE(window.findChild<TextArea*>(u"txtResult"_s)->value(), u"7"_s);
    press();
    // The script is used up by now, so a second question would be cancelled and leave a second
    // entry.
    QCOMPARE(user.seen.size(), 1);
    QCOMPARE(server.requests, 2);
}

// The Read WSDL window's fetches ask over that window, into the trust it was given.
void TrustQuestionsTest::readWsdl_asksOverItself_data()
{
    QTest::addColumn<bool>("imported"); // the root imports the description from another place
    QTest::newRow("one document") << false;
    QTest::newRow("an import from another place") << true;
}

void TrustQuestionsTest::readWsdl_asksOverItself()
{
    QFETCH(bool, imported);
    TlsServer server(path(u"self-signed.pem"_s), path(u"self-signed.key"_s));
    TlsServer other(path(u"self-signed-again.pem"_s), path(u"self-signed-again.key"_s));
    // A small but complete description with a single operation, Echo, so the list must end up with
    // exactly one entry. Without an import the first server gives this same text itself.
    other.answer =
        "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"urn:test\" "
        "targetNamespace=\"urn:test\"><message name=\"In\"/><message name=\"Out\"/>"
        "<portType name=\"P\"><operation name=\"Echo\"><input message=\"tns:In\"/>"
        "<output message=\"tns:Out\"/></operation></portType><binding name=\"B\" "
        "type=\"tns:P\"><soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
        "<operation name=\"Echo\"><soap:operation soapAction=\"urn:test/Echo\"/><input>"
        "<soap:body use=\"literal\"/></input><output><soap:body use=\"literal\"/></output>"
        "</operation></binding><service name=\"S\"><port name=\"Q\" binding=\"tns:B\">"
        "<soap:address location=\"https://127.0.0.1/svc\"/></port></service></definitions>";
    if (imported) {
        // This root has no operation of its own. The one in the list can only come from the other
        // server, after that place has been asked about and fetched.
        server.answer = "<?xml version=\"1.0\"?><definitions "
                        "xmlns=\"http://schemas.xmlsoap.org/wsdl/\" targetNamespace=\"urn:test\">"
                        "<import namespace=\"urn:test\" location=\"" +
                        other.url().toUtf8() + "?wsdl\"/></definitions>";
    } else {
        server.answer = other.answer;
    }
    auto trust = std::make_shared<TlsTrust>();
    HttpBounds bounds;
    bounds.trust = trust;
    // The fetcher's bounds and the window share one trust object, so what the user answers over
    // the window is what the fetches go by.
    frmReadWsdl window(server.url() + u"?wsdl"_s, makeHttpFetcher(bounds), trust);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One "trust" for each place that is contacted: two with the import, otherwise one.
    const User user(QStringList(imported ? 2 : 1, u"trust"_s), m_certificates);
    window.read();
    auto* operations = window.findChild<QListWidget*>(u"lstOperations"_s);
    auto* status = window.findChild<QLabel*>(u"lblStatus"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(operations->count() == 1, qPrintable(status->text()), 60000);
    const int questions = imported ? 2 : 1;
    QCOMPARE(user.seen, QStringList(questions, u"problem: self-signed certificate"_s));
    QCOMPARE(user.over, QStringList(questions, u"Read WSDL"_s));
    QVERIFY(!trust->trustedKey(tlsPlace(server.url())).isEmpty());
    // The other place gets a trusted key only if it was really fetched from; in the row without an
    // import it must have none.
    QCOMPARE(trust->trustedKey(tlsPlace(other.url())).isEmpty(), !imported);
}

// Written out instead of using QTEST_MAIN because the environment must be changed before
// QApplication is made, which may already read it. The temporary home is declared first and so is
// removed last, after the test and the application are gone.
int main(int argc, char** argv)
{
    // Whatever the program writes goes under a home of its own, scanned afterwards.
    const QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                               "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString made = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(made);
        // The runtime folder must be open to its owner alone, as the XDG rules ask and Qt checks;
        // the other folders simply get the same rights.
        QFile::setPermissions(made, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        qputenv(folder, made.toUtf8());
    }
    QApplication application(argc, argv);
    TrustQuestionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_trust_questions.moc"

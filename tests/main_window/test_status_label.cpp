// The status label of the main window after presses against servers of every kind.
#include "support/closed_port.h"
#include "support/loopback_server.h"
#include "support/main_window_fixture.h"
#include "support/soap_fixtures.h"

#include <main_window/frm_main.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>
#include <windowing/twips.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The label is expected to join the code and the string of this fault as "soap:Server: Division by
// zero", after the status, size and time.
const QByteArray fault =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Division by zero</faultstring>"
    "</soap:Fault></soap:Body></soap:Envelope>";

// What the press meets. Refused and NotHttp never reach the loopback server, since afterPress
// gives them another URL. The rows carry the value as an int, which afterPress casts back.
enum class Server { Answer, Fault, Refused, Silent, SlowBody, NotHttp };

} // namespace

// One table-driven case presses against each kind of server and matches the final label text; the
// other looks at the label before a press. Each gets a fresh window from init.
class StatusLabelTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void label_isRightOfReadWsdl_emptyAtStart();
    void afterPress_data();
    void afterPress();

private:
    QLabel* status() const { return m_window->findChild<QLabel*>(u"lblStatus"_s); }
};

void StatusLabelTest::init()
{
    openWindow();
}

void StatusLabelTest::cleanup()
{
    closeWindow();
}

void StatusLabelTest::label_isRightOfReadWsdl_emptyAtStart()
{
    // The parentheses around the rectangle are needed: the preprocessor would otherwise take the
    // commas inside the braces as separating macro arguments.
    QCOMPARE(status()->geometry(), (Twips::Rect{6480, 9480, 6735, 735}.toPixels()));
    QVERIFY(status()->text().isEmpty());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(status());
    QCOMPARE(accessible->text(QAccessible::Description), u"Status"_s);
}

void StatusLabelTest::afterPress_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("pattern"); // the whole text
    // Escaped because it is joined to patterns and must match literally. It ends the rows whose
    // press brings no new answer: refused, cancelled and not sent.
    const QString earlier =
        QRegularExpression::escape(u" · the response box holds an earlier answer"_s);
    // The server's reason phrase is "Status"; times under a second in ms, else in s.
    QTest::newRow("an answer") << int(Server::Answer) << u"200 Status · \\d+ B · \\d+ ms"_s;
    QTest::newRow("a SOAP fault")
        << int(Server::Fault) << u"500 Status · \\d+ B · \\d+ ms · soap:Server: Division by zero"_s;
    QTest::newRow("refused")
        << int(Server::Refused)
        << u"No response · Failed to connect .*: Couldn't connect to server"_s + earlier;
    // Escape cancels the press while the server says nothing.
    QTest::newRow("cancelled") << int(Server::Silent)
                               << u"Cancelled after \\d+\\.\\d s"_s + earlier;
    QTest::newRow("not sent") << int(Server::NotHttp) << u"Not sent"_s + earlier;
    // Half of the body, a pause, the rest: the bytes so far show meanwhile.
    QTest::newRow("receiving, then the answer")
        << int(Server::SlowBody) << u"200 Status · 40.\\d KB · \\d\\.\\d s"_s;
}

void StatusLabelTest::afterPress()
{
    QFETCH(int, server);
    QFETCH(QString, pattern);
    LoopbackServer loopback;
    const ClosedPort closed;
    const auto kind = Server(server);
    // Put before and after the answer, this adds 40,000 bytes to the body. The size then shows in
    // KB, both while receiving and at the end.
    const QByteArray padding(20000, ' ');
    // The handler keeps copies of kind and padding, so it does not depend on the locals of this
    // function when a request comes in.
    loopback.handle("/svc",
                    [kind, padding](const LoopbackServer::Request&, RawConnection& connection) {
                        switch (kind) {
                        case Server::Answer:
                            connection.write(LoopbackServer::response(200, SoapFixtures::answer));
                            break;
                        case Server::Fault:
                            connection.write(LoopbackServer::response(500, fault));
                            break;
                        case Server::Silent:
                            // Keeps the connection open without sending a byte until the other
                            // side closes it, so that only Escape can end this press.
                            connection.waitForClose();
                            break;
                        case Server::SlowBody: {
                            const QByteArray body = padding + SoapFixtures::answer + padding;
                            const QByteArray whole = LoopbackServer::response(200, body);
                            // Half of the whole response, headers included. The first part
                            // therefore carries all the headers and a little less than half of the
                            // body, enough for the label to count bytes.
                            const qsizetype half = whole.size() / 2;
                            // The rest is sent only if the first part went out and the pause ran
                            // through. The 1.5 seconds leave time to see the interim text and put
                            // the final time into seconds.
                            if (connection.write(whole.first(half)) &&
                                connection.pause(std::chrono::milliseconds(1500))) {
                                connection.write(whole.sliced(half));
                            }
                            break;
                        }
                        default:
                            break;
                        }
                    });
    QString url = loopback.url(u"/svc"_s);
    if (kind == Server::Refused) {
        url = u"http://127.0.0.1:%1/svc"_s.arg(closed.port());
    } else if (kind == Server::NotHttp) {
        url = u"ftp://127.0.0.1/svc"_s;
    }
    m_window->findChild<LineView*>(u"txtUrl"_s)->setText(url);
    m_window->findChild<LineView*>(u"txtSoapAction"_s)->setText(u"urn:test/GetValue"_s);
    m_window->findChild<LineView*>(u"txtCampos"_s)->setText(u"GetValueResult"_s);
    m_window->findChild<LineView*>(u"txtCriterios"_s)->setText(u"42,seven"_s);
    m_window->findChild<TextArea*>(u"txtXmlSoap"_s)->setText(SoapFixtures::request);
    // Created before the click, as a press that is never sent may end before mouseClick returns.
    QSignalSpy ended(m_window.get(), &frmMain::pressFinished);
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdRequest"_s), Qt::LeftButton);
    if (kind == Server::SlowBody) {
        // Polls while the server pauses. The anchors make sure that the text is the interim one,
        // with a size but no status or time yet.
        QTRY_VERIFY(
            status()->text().contains(QRegularExpression(u"^Receiving · \\d+\\.\\d KB$"_s)));
    }
    if (kind == Server::Silent) {
        // Gives the exchange time to start, so that the label shows zero bytes received. The
        // cancelled row expects seconds even for such a short wait, for example "Cancelled after
        // 0.3 s".
        QTest::qWait(300);
        QCOMPARE(status()->text(), u"Receiving · 0 B"_s);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
    }
    QVERIFY(!ended.isEmpty() || ended.wait(10000));
    // The anchors make the pattern cover the whole label, so text before or after the expected one
    // fails. Unlike $, \z does not accept a line break at the end.
    const QRegularExpression whole(u"\\A"_s + pattern + u"\\z"_s);
    QVERIFY2(whole.match(status()->text()).hasMatch(), qPrintable(status()->text()));
    // Its accessible name is its text.
    QCOMPARE(QAccessible::queryAccessibleInterface(status())->text(QAccessible::Name),
             status()->text());
}

QTEST_MAIN(StatusLabelTest)
#include "test_status_label.moc"

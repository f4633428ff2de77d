/*
 * Checks reading a WSDL and its imports over http, first through a bare WsdlReader and then
 * through the windows. Each test starts a RawServer whose script plays one peer: an ordinary one,
 * a hostile one, one that holds its connections open, or one that never finishes its answer. The
 * data-driven tests and the connection test go through readFrom(), which runs the event loop until
 * the reader reports an end and returns an Outcome to compare. The last two tests drive
 * frmReadWsdl and frmMain with key presses and look at the texts and windows that result.
 */
#include "support/closed_port.h"
#include "support/raw_server.h"
#include "support/shown_window.h"
#include "wsdl_fixtures.h"

#include <main_window/frm_main.h>
#include <soap/exchange.h>
#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <wsdl/exchange_fetcher.h>
#include <wsdl/wsdl_reader.h>
#include <wsdl_window/frm_read_wsdl.h>

using namespace WsdlFixtures;

// Reading descriptions over http from servers on 127.0.0.1 that the test starts.
class WsdlHttpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void readFromHostileServer_data();
    void readFromHostileServer();
    void oneConnectionAtATime_nothingStaysOpen();
    void drippingServer_escapeCancels();
    void ctrlO_duringAPress_doesNothing();
};

namespace {

// Both parts name x:In, which is declared in schemaX and not in the WSDL itself, so whoever embeds
// this has to bind the prefix x and import that schema.
QString describedOperation()
{
    Operation op;
    op.inputParts = u"<part name=\"p\" element=\"x:In\"/>"_s;
    op.outputParts = u"<part name=\"p\" element=\"x:In\"/>"_s;
    return service(op);
}

// The location goes in as given, so a test can pass a relative path or a file: URL. The prefix x,
// the import's namespace and schemaX's targetNamespace must all stay urn:x, or x:In no longer
// leads to the imported element.
QString importingWsdl(const QString& location)
{
    return definitions(
        u"<types><xsd:schema targetNamespace=\"urn:t\"><xsd:import "
        "namespace=\"urn:x\" schemaLocation=\"%1\"/></xsd:schema></types>"_s.arg(location) +
            describedOperation(),
        u" xmlns:x=\"urn:x\""_s);
}

const QByteArray schemaX = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                           "targetNamespace=\"urn:x\"><xs:element name=\"In\" type=\"xs:int\"/>"
                           "</xs:schema>";

// Answers /svc?wsdl with the WSDL, /types/x.xsd with the schema, anything else with 404.
RawServer::Script serving(QByteArray wsdl, int status = 200)
{
    // Captured by value, because the script is run by the server after this call has returned. The
    // status applies to the WSDL only: the schema is answered with 200 whatever it is.
    return [wsdl, status](RawConnection& connection) {
        const QByteArray target = connection.target();
        if (target == "/svc?wsdl") {
            connection.write(httpResponse(status, wsdl));
        } else if (target == "/types/x.xsd") {
            connection.write(httpResponse(200, schemaX));
        } else {
            connection.write(httpResponse(404, "no such document", "text/plain"));
        }
    };
}

// After a successful reading description is set and error is empty; after a failure description is
// null and error holds the text.
struct Outcome {
    std::shared_ptr<const Description> description;
    QString error;
};

// Turns the reader's signals into a return value by running the event loop until finished or
// failed sets the flag. The lambdas write to locals by reference, which holds because the reader
// is a local too and its connections end with it.
Outcome readFrom(const QString& address,
                 std::chrono::milliseconds totalBound = WsdlReader::defaultTotalBound)
{
    WsdlReader reader(std::make_unique<ExchangeFetcher>());
    reader.setTotalBound(totalBound);
    Outcome outcome;
    bool ended = false;
    QObject::connect(&reader, &WsdlReader::finished, [&](std::shared_ptr<const Description> d) {
        outcome.description = std::move(d);
        ended = true;
    });
    QObject::connect(&reader, &WsdlReader::failed, [&](const Failure& failure) {
        outcome.error = errorText(failure);
        ended = true;
    });
    reader.start(address);
    // A reading that reports no end within 20 seconds yields "no end". That matches none of the
    // expected error texts, so the caller's check fails and prints it.
    if (!QTest::qWaitFor([&] { return ended; }, 20000)) {
        outcome.error = u"no end"_s;
    }
    return outcome;
}

} // namespace

void WsdlHttpTest::read_data()
{
    QTest::addColumn<QByteArray>("wsdl");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // the start of the error text; empty: read
    QTest::addColumn<bool>("closedPort");

    // Resolved against /svc?wsdl, the relative types/x.xsd becomes /types/x.xsd: the last path
    // segment and the query are replaced. That is the path serving() answers with the schema.
    QTest::newRow("an import relative to the WSDL's URL")
        << importingWsdl(u"types/x.xsd"_s).toUtf8() << 200 << QString() << false;
    // The port is not known when the rows are built, so the expected text stops right before it.
    QTest::newRow("an HTTP error status")
        << QByteArray("gone") << 500 << u"Error: 1102 - http://127.0.0.1:"_s << false;
    QTest::newRow("an import that the server does not have")
        << importingWsdl(u"types/missing.xsd"_s).toUtf8() << 200 << u"Error: 1102 - "_s << false;
    // This message holds no port, so the row can give it in full.
    QTest::newRow("a file: import from an http WSDL is refused")
        << importingWsdl(u"file:///etc/hostname"_s).toUtf8() << 200
        << u"Error: 1106 - file:///etc/hostname cannot be read: a description read over http "
           "names only http and https documents"_s
        << false;
    // The WSDL and the status play no part here, because the address points to the closed port and
    // not to the server.
    QTest::newRow("unreachable") << QByteArray() << 200 << u"Error: 1101 - http://127.0.0.1:"_s
                                 << true;
}

void WsdlHttpTest::read()
{
    QFETCH(QByteArray, wsdl);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, closedPort);

    RawServer server(serving(wsdl, status));
    const ClosedPort closed;
    const QString address = closedPort ? u"http://127.0.0.1:%1/svc?wsdl"_s.arg(closed.port())
                                       : server.url(u"/svc?wsdl"_s);
    const Outcome outcome = readFrom(address);
    if (error.isEmpty()) {
        QVERIFY2(outcome.description, qPrintable(outcome.error));
        QCOMPARE(outcome.description->operations.size(), 1);
        // One request for the WSDL and one for the schema. A higher count would mean a document
        // fetched twice, a lower one an import that was not followed.
        QCOMPARE(server.requestCount(), 2);
    } else {
        QVERIFY2(outcome.error.startsWith(error), qPrintable(outcome.error));
        // A second "Error:" would show that an already formatted error text had been wrapped in
        // another.
        QCOMPARE(outcome.error.count(u"Error:"_s), 1);
        QVERIFY(!outcome.description);
    }
}

// Makes the script type known to Qt's meta-type system, through which addColumn and QFETCH handle
// a column. It has to stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(RawServer::Script)

void WsdlHttpTest::readFromHostileServer_data()
{
    QTest::addColumn<RawServer::Script>("script"); // none: nothing listens on the port
    QTest::addColumn<bool>("password");            // the address holds alice's password
    QTest::addColumn<int>("boundMs");              // the reading's total bound
    QTest::addColumn<QString>("error"); // its start; {root} stands for the server's address

    // Sends the same bytes whatever path is asked for, so only the first document matters in these
    // rows.
    const auto replying = [](QByteArray bytes) {
        return RawServer::Script([bytes](RawConnection& c) { c.write(bytes); });
    };
    // Far above the 20 seconds that readFrom() waits, so in the rows that use it the total bound
    // cannot be what ends the reading.
    const int fiveMinutes = 300000;
    QTest::newRow("a password in an address that answers with an error")
        << replying(httpResponse(500, "gone")) << true << fiveMinutes
        << u"Error: 1102 - {root}/svc?wsdl answered HTTP/1.1 500"_s;
    // The import's address is resolved from the WSDL's and takes over its user and password, so
    // the password has to be masked in addresses the user never typed as well.
    QTest::newRow("a password in the address of a missing import")
        << serving(importingWsdl(u"types/missing.xsd"_s).toUtf8()) << true << fiveMinutes
        << u"Error: 1102 - {root}/types/missing.xsd answered HTTP/1.1 404"_s;
    QTest::newRow("a password in an address that answers no XML")
        << replying(httpResponse(200, "<<<")) << true << fiveMinutes
        << u"Error: 1103 - {root}/svc?wsdl is not XML"_s;
    // An empty script makes the test use the closed port.
    QTest::newRow("a password in an address that cannot be reached")
        << RawServer::Script() << true << fiveMinutes
        << u"Error: 1101 - {root}/svc?wsdl cannot be reached: 7 - "_s;
    // The override is dropped and the control character becomes U+FFFD: the bytes after "404 "
    // come out as "KO rorrE" followed by the replacement character.
    QTest::newRow("a reason phrase with a right-to-left override and a control character")
        << replying(httpHead("404 \xE2\x80\xAEKO rorrE\x07", "Content-Length: 0\r\n")) << false
        << fiveMinutes << u"Error: 1102 - {root}/svc?wsdl answered HTTP/1.1 404 KO rorrE\uFFFD"_s;
    QTest::newRow("a UTF-8 reason phrase")
        << replying(httpHead("404 Gr\xC3\xBC\xC3\x9F", "Content-Length: 0\r\n")) << false
        << fiveMinutes << u"Error: 1102 - {root}/svc?wsdl answered HTTP/1.1 404 Grüß"_s;
    // The error names the address that was asked and gives the redirect as the reason.
    QTest::newRow("a redirect to a file: address")
        << replying(httpHead("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n"))
        << false << fiveMinutes
        << u"Error: 1106 - {root}/svc?wsdl was redirected to an address that is not http or "
           "https"_s;
    QTest::newRow("a server that drips outlasts the reading's total bound")
        << RawServer::Script([](RawConnection& c) {
               // Promises 100000 bytes and sends one about every 50 ms, which would take well over
               // an hour. Since bytes keep arriving, a limit on silence alone would not end it;
               // the 600 ms total bound does, and the message shows it as 0.6 seconds. The loop
               // stops once write() or pause() returns false.
               c.write(httpHead("200 OK", "Content-Type: text/xml\r\nContent-Length: 100000\r\n") +
                       "<definitions");
               while (c.write(" ") && c.pause(std::chrono::milliseconds(50))) {
               }
           })
        << false << 600 << u"Error: 1112 - The reading did not end within 0.6 seconds"_s;
}

void WsdlHttpTest::readFromHostileServer()
{
    QFETCH(RawServer::Script, script);
    QFETCH(bool, password);
    QFETCH(int, boundMs);
    QFETCH(QString, error);

    // A server is built in every row; without a script it gets a filler, and the address below
    // uses the closed port instead.
    RawServer server(script ? script : serving({}));
    const ClosedPort closed;
    const quint16 port = script ? server.port() : closed.port();
    const QString host = u"127.0.0.1:%1"_s.arg(port);
    const QString address =
        (password ? u"http://alice:secret@"_s : u"http://"_s) + host + u"/svc?wsdl"_s;
    const Outcome outcome = readFrom(address, std::chrono::milliseconds(boundMs));
    QVERIFY(!outcome.description);
    // The form the password must take in messages: alice:secret@ is shown as alice:***@. The user
    // name stays readable.
    const QString root = (password ? u"http://alice:***@"_s : u"http://"_s) + host;
    const QString expected = QString(error).replace(u"{root}"_s, root);
    QVERIFY2(outcome.error.startsWith(expected), qPrintable(outcome.error));
    QVERIFY2(!outcome.error.contains(u"secret"_s), qPrintable(outcome.error));
    QCOMPARE(outcome.error.count(u"Error:"_s), 1);
    // The prefix comparison covers only the start of the text, so the override character is looked
    // for in the whole of it.
    QVERIFY(!outcome.error.contains(u'\u202E'));
}

void WsdlHttpTest::oneConnectionAtATime_nothingStaysOpen()
{
    // A server that keeps each connection alive and serves the next one only once the client
    // has closed it: the import, a second reading and a press must all be answered.
    const QByteArray wsdl = importingWsdl(u"types/x.xsd"_s).toUtf8();
    RawServer server([wsdl](RawConnection& connection) {
        const QByteArray body = connection.target() == "/svc?wsdl" ? wsdl : schemaX;
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Holds the script until the client closes. A reader that kept its connection open after
        // the WSDL would wait in vain for the schema.
        connection.waitForClose();
    });
    for (int reading = 0; reading < 2; ++reading) {
        const Outcome outcome = readFrom(server.url(u"/svc?wsdl"_s));
        QVERIFY2(outcome.description, qPrintable(outcome.error));
    }
    // Two readings of two documents each, 2 x 2 = 4: the second reading fetches both again.
    QCOMPARE(server.requestCount(), 4);
}

void WsdlHttpTest::drippingServer_escapeCancels()
{
    RawServer server([](RawConnection& connection) {
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n"
                         "\r\n<definitions");
        while (connection.write(" ") && connection.pause(std::chrono::milliseconds(50))) {
        }
    });
    // With WA_DeleteOnClose the window deletes itself after close(), so the pointer and the label
    // found through it must not be used after the last line.
    auto* window = new frmReadWsdl(server.url(u"/svc?wsdl"_s), std::make_unique<ExchangeFetcher>());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* status = window->findChild<QLabel*>(u"lblStatus"_s);
    window->read();
    // Compared without waiting: read() has to set this text before it returns.
    QCOMPARE(status->text(), u"Reading..."_s);
    QTRY_COMPARE(server.requestCount(), 1);
    QTest::qWait(200); // the drip is under way
    QTest::keyClick(window->findChild<LineView*>(u"txtAddress"_s), Qt::Key_Escape);
    // The drip would go on far longer than these 2 seconds, so an end this soon comes from the
    // Escape.
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), u"Error: 1110 - The reading was cancelled"_s, 2000);
    QVERIFY(window->isVisible()); // the first Escape cancels; the window stays
    window->close();
}

void WsdlHttpTest::ctrlO_duringAPress_doesNothing()
{
    // A press whose answer never ends: while it runs, Ctrl+O opens nothing.
    RawServer server([](RawConnection& connection) {
        // Announces 1000 bytes but sends a single one and then stays silent, so the press cannot
        // complete by itself.
        connection.write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 1000\r\n\r\n<");
        while (connection.pause(std::chrono::milliseconds(50))) {
        }
    });
    frmMain main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.findChild<LineView*>(u"txtUrl"_s)->setText(server.url(u"/svc"_s));
    main.findChild<LineView*>(u"txtSoapAction"_s)->setText(u"\"urn:t/Op\""_s);
    main.findChild<TextArea*>(u"txtXmlSoap"_s)
        ->setText(u"<?xml version=\"1.0\"?><soap:Envelope "
                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Op/>"
                  "</soap:Body></soap:Envelope>"_s);
    main.findChild<QPushButton*>(u"cmdRequest"_s)->click();
    // The key must not be sent before the request has reached the server; otherwise the test could
    // pass without a press under way.
    QTRY_COMPARE(server.requestCount(), 1);
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(shownWindow<frmReadWsdl>() == nullptr);
    QTest::keyClick(&main, Qt::Key_Escape); // the press ends
    QTRY_VERIFY(main.findChild<TextArea*>(u"txtResult"_s)->text().startsWith(u"Error: 1011"_s));
    // The same key opens the window once the press has ended. This shows that the earlier Ctrl+O
    // was held back by the press and not simply lost.
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(shownWindow<frmReadWsdl>() != nullptr);
}

// The tests show widgets, so the run needs a full application object. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WsdlHttpTest)
#include "test_wsdl_http.moc"

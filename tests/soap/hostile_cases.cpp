/*
 * Runs one press against a server that follows a case's script, or against a closed port, and
 * compares the fields afterwards with what the case expects. A suite turns its list into table
 * rows with addRows and hands a case to pressCase, which fills the fields, presses, checks them
 * and ends with checkAnswersAgain. That last step presses again with the same fields against a
 * server that answers normally, so trouble left behind by the failure shows.
 */
#include "hostile_cases.h"

#include "support/closed_port.h"
#include "support/loopback_server.h"
#include "support/plain_fields.h"
#include "support/press.h"
#include "support/soap_fixtures.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace Hostile {

const QString& request = SoapFixtures::oneValueRequest;
// replace() changes its string in place, so it works on a copy and the template stays unfilled.
const QString filledRequest = QString(request).replace(u"string"_s, u"42"_s);
const QByteArray& answer = SoapFixtures::answer;
const QByteArray fault =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
    "<faultcode>soap:Server</faultcode><faultstring>Server was unable to process request."
    "</faultstring></soap:Fault></soap:Body></soap:Envelope>";

RawServer::Script replyWith(QByteArray bytes)
{
    return [bytes = std::move(bytes)](RawConnection& connection) { connection.write(bytes); };
}

HttpBounds shortBounds()
{
    // Limits not set here keep the defaults of HttpBounds.
    HttpBounds bounds;
    bounds.connect = 5s;
    bounds.idle = 3s;
    return bounds;
}

HttpBounds idleBound(std::chrono::milliseconds idle)
{
    HttpBounds bounds = shortBounds();
    bounds.idle = idle;
    return bounds;
}

namespace {

// Records the input events that reach it.
class InputProbe : public QObject {
public:
    int keys = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++keys;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

void addRows(const QList<HostileCase>& cases)
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // A row carries only the case's position, so it must be looked up in the same list.
        QTest::newRow(cases[i].name) << int(i);
    }
}

void checkAnswersAgain(PlainFields& fields)
{
    InputProbe probe;
    // Sent through the application, so an event filter there that still swallows input would leave
    // the count at 0.
    QEvent key(QEvent::KeyPress);
    QCoreApplication::sendEvent(&probe, &key);
    QCOMPARE(probe.keys, 1);

    LoopbackServer good;
    good.handle("/svc", LoopbackServer::reply(LoopbackServer::response(200, answer)));
    fields.url = good.url(u"/svc"_s);
    fields.campos = u"GetValueResult"_s;
    pressAndWait(fields);
    QCOMPARE(good.requests().size(), 1);
    QCOMPARE(fields.result, u"7"_s);
    QCOMPARE(fields.wsResponse, QString::fromUtf8(answer));
}

void pressCase(const HostileCase& c)
{

    std::unique_ptr<RawServer> server;
    const ClosedPort closed;
    QString url;
    if (c.script) {
        server = std::make_unique<RawServer>(c.script, c.reading);
        url = server->url(u"/loop"_s);
    } else {
        QVERIFY(closed.port() != 0);
        url = u"http://127.0.0.1:%1/svc"_s.arg(closed.port());
    }

    PlainFields fields;
    fields.url = url + c.urlTail;
    fields.soapAction = c.soapAction;
    fields.xmlSoap = c.xmlSoap;
    fields.criterios = c.criterios;
    fields.campos = c.fields;
    // A marker text: if it is still there after the press, the box was not written to.
    fields.wsResponse = u"earlier response"_s;

    QElapsedTimer clock;
    clock.start();
    pressAndWait(fields, c.bounds);
    qInfo("%s: %s (%lld ms)", c.name, qPrintable(fields.result.left(200)), qint64(clock.elapsed()));

    if (c.resultIsPrefix) {
        QVERIFY2(fields.result.startsWith(c.result), qPrintable(fields.result));
    } else {
        QCOMPARE(fields.result, c.result);
    }
    QVERIFY2(fields.result.contains(c.says), qPrintable(fields.result));
    // Null stands for "kept", so a case that expects an emptied box needs an empty string that is
    // not null.
    QCOMPARE(fields.wsResponse, c.shown.isNull() ? u"earlier response"_s : c.shown);
    QVERIFY(fields.messages.isEmpty());
    // What the user typed is kept: the box holds the filled request, nothing else changed.
    QVERIFY(fields.xmlSoap == (c.kept.isNull() ? filledRequest : c.kept));
    if (server) {
        QCOMPARE(server->requestCount(), c.requests);
        server.reset();
    }

    // The press left the filled request in the box and the case may have typed other values, so
    // the template and its inputs are put back before the good exchange.
    fields.xmlSoap = request;
    fields.soapAction = u"urn:test/GetValue"_s;
    fields.criterios = u"42"_s;
    checkAnswersAgain(fields);
}

} // namespace Hostile

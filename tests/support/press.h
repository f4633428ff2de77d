#pragma once

#include "plain_fields.h"

#include <main_window/request/request_path.h>
#include <soap/xml_request_devi.h>

#include <QSignalSpy>
#include <QTest>

// The exchange runs on the event loop: these wait for its end while the loop turns, serving the
// servers that live in the test's own thread. The bound is far above any case's own bounds.
inline constexpr int pressWaitMs = 300 * 1000;

// A whole press over fields, as a click of "Get It!!" runs it; returns once it has ended.
inline void pressAndWait(PlainFields& fields, const HttpBounds& bounds = {})
{
    RequestPath::Press press(fields, fields.messageBox(), bounds);
    QSignalSpy ended(&press, &RequestPath::Press::finished);
    (void)press.start();
    QVERIFY(ended.isEmpty()); // either way the end comes from the event loop
    QVERIFY(ended.wait(pressWaitMs));
    QCOMPARE(ended.size(), 1);
}

// PostWebservice's result, once it has come.
inline QString postAndWait(XMLRequestDevi& devi, const QString& fields, const QString& address,
                           const QString& action, const QString& request)
{
    QSignalSpy ended(&devi, &XMLRequestDevi::finished);
    devi.PostWebservice(fields, address, action, request);
    if (!ended.wait(pressWaitMs) || ended.size() != 1) {
        return u"(no result)"_s;
    }
    return ended.first().first().toString();
}

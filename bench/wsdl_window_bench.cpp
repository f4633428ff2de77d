// What the user waits for in the Read WSDL window: Read pressed, the description fetched from a
// service in a process of its own, read, its operations listed and the first one's sample shown,
// up to the X server's paint of them; beside the floor of any reading, libcurl's fetch of the same
// bytes from the same service and libxml2's streaming reader over them.

#include "wsdl_window_bench.h"

#include "bench_support.h"
#include "table_reporter.h"
#include "wsdl_bench.h"
#include "x_damage.h"

#include <textview/line_view.h>
#include <windowing/text_area.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <support/raw_server.h>
#include <wsdl/http_fetcher.h>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// A Read WSDL window of its own, shown, reads address: the time from Read to the X server's
// paint of the list and the first operation's sample; -1 when it shows anything else.
double readThroughWindow(const QString& address, int operations, xcb_connection_t* connection)
{
    frmReadWsdl window({}, makeHttpFetcher());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return -1;
    }
    DamageWatch damage(quint32(window.winId()));
    if (!damage.watching()) {
        return -1;
    }
    auto* list = window.findChild<QListWidget*>(u"lstOperations"_s);
    auto* sample = window.findChild<TextArea*>(u"txtSample"_s);
    window.findChild<LineView*>(u"txtAddress"_s)->setText(address);
    QCoreApplication::processEvents();
    (void)damage.paintedSince(connection);
    QEventLoop ended;
    bool done = false;
    QObject::connect(&window, &frmReadWsdl::readingEnded, &ended, [&ended, &done] {
        done = true;
        ended.quit();
    });
    const auto start = std::chrono::steady_clock::now();
    window.findChild<QPushButton*>(u"cmdRead"_s)->click();
    if (!done) {
        ended.exec();
    }
    // The list's posted layout and the window's paint, as the event loop carries them out next;
    // then the list and the sample painted for certain, as the press's rows paint their boxes.
    QCoreApplication::processEvents();
    list->repaint();
    sample->repaint();
    const int painted = damage.paintedSince(connection);
    const double ms = msSince(start);
    const bool shown = list->count() == operations && list->currentRow() == 0 &&
                       sample->text().contains(u"Operation0"_s);
    return shown && painted > 0 ? ms : -1;
}

// The floor: the same bytes fetched from the same service by libcurl alone, then every node of
// them read by libxml2's streaming reader.
double fetchAndStream(const QByteArray& url)
{
    const auto start = std::chrono::steady_clock::now();
    const QByteArray bytes = getWithCurl(url);
    if (!bytes.endsWith("</wsdl:definitions>\n")) {
        return -1;
    }
    streamingParse(bytes);
    return msSince(start);
}

} // namespace

int wsdlServiceProcess(int operations)
{
    const QByteArray warm = httpResponse(200, wsdlOfOperations(1));
    const QByteArray body = wsdlOfOperations(operations);
    const QByteArray response = httpResponse(200, body);
    const RawServer server([&warm, &response](RawConnection& connection) {
        connection.write(connection.target().startsWith("/warm") ? warm : response);
    });
    return serveUntilInputCloses(server.url(u"/Service.asmx?wsdl"_s).toLatin1(), body.size());
}

int wsdlWindowChild(int operations, int count)
{
    const ServiceProcess service({u"--wsdl-service"_s, QString::number(operations)});
    if (service.url().isEmpty()) {
        return 1;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return 1;
    }
    const QString address = QString::fromLatin1(service.url());
    QUrl warm(address);
    warm.setPath(u"/warm"_s);
    // The program warm, as a user's reading finds it: libcurl loaded, the window's parts and the
    // reading's thread used once, on a description of one operation.
    if (readThroughWindow(warm.toString(), 1, x11->connection()) < 0 ||
        fetchAndStream(warm.toEncoded()) < 0) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const double ours = readThroughWindow(address, operations, x11->connection());
        if (ours < 0) {
            return 1;
        }
        std::printf("%f %f\n", ours, fetchAndStream(service.url()));
        std::fflush(stdout);
    }
    return 0;
}

void registerWsdlWindowBenchmarks()
{
    const int count = smoke() ? 1 : 3;
    for (const int operations : {10000, 30000, 88000}) {
        const int scaled = smoke() ? operations / 100 : operations;
        const std::string figure =
            "Read WSDL through the window (Xvfb): fetched, read, listed and the first sample "
            "painted, " +
            std::to_string(scaled) +
            " operations (baseline: libcurl's GET of the same bytes from the same service, then "
            "libxml2's streaming reader over them in memory)";
        TableReporter::describe(figure, "");
        registerWindowPair(
            figure, {u"wsdl-window"_s, QString::number(scaled), QString::number(count)}, count);
    }
}

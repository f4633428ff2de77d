/*
 * Times a press in the real main window against curl fetching the same answer. The registering
 * half only names a figure for each size and passes on the arguments of a child mode; the child
 * starts a service process, warms the window up, then takes turns between one press and one curl
 * run. Each pair goes to standard output as two numbers in milliseconds, the press first. The
 * child returns 1 as soon as something it needs is missing or a press goes wrong.
 */
#include "window_press_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"
#include "x_damage.h"

#include <main_window/frm_main.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// curl's own time for the whole exchange, the body thrown away: `curl -o /dev/null`, time_total.
double curlTimeMs(const QByteArray& url)
{
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, u"/dev/null"_s, u"-w"_s, u"%{time_total}"_s, u"-H"_s,
                           u"Content-Type: text/xml; charset=utf-8"_s, u"-H"_s,
                           u"SOAPAction: \"http://example.test/GetData\""_s, u"--data-binary"_s,
                           u"@-"_s, QString::fromLatin1(url)});
    // The argument "@-" makes curl read the request body from standard input, so the channel has
    // to be closed for the body to end.
    curl.write(SampleTexts::soapRequest().toUtf8());
    curl.closeWriteChannel();
    // The wait also fails when curl could not be started, so that case, the 60 second limit and an
    // error exit all give -1.
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
        return -1;
    }
    // curl reports seconds: an output of 0.125 becomes 125 ms.
    return curl.readAllStandardOutput().trimmed().toDouble() * 1000.0;
}

QString missingCurl()
{
    // An empty string means that curl is on the PATH.
    return QStandardPaths::findExecutable(u"curl"_s).isEmpty() ? u"no curl"_s : QString();
}

void registerWindowPress(double mb, int count)
{
    const qsizetype characters = megabytes(mb);
    const std::string figure = "press through the real window (Xvfb), warm, whole, " +
                               sizeName(mb) +
                               " response (baseline: curl -o /dev/null, its time_total)";
    // The ratio is baseline over ours, so 2 x is 0.5 and 1.5 x is 0.67; 50 MB already falls under
    // the stricter goal.
    TableReporter::describe(figure, mb < 50 ? "<= 2 x baseline (ratio >= 0.5)"
                                            : "<= 1.5 x baseline (ratio >= 0.67)");
    // The order is the one main reads after --child: the mode, then the characters, then the
    // count.
    registerWindowPair(figure,
                       {u"window-presses"_s, QString::number(characters), QString::number(count)},
                       count, missingCurl);
}

} // namespace

int windowPressChild(qsizetype characters, int count)
{
    const ServiceProcess service({u"--service"_s, QString::number(characters)});
    if (service.url().isEmpty()) {
        return 1;
    }
    // Null on any platform but X11, such as the offscreen one that main sets by default.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return 1;
    }
    frmMain window;
    showFilledIn(window, service.url());
    // The press ends when the X server has painted the boxes, as the user sees them.
    DamageWatch damage(quint32(window.winId()));
    if (!damage.watching()) {
        return 1;
    }
    press(window); // the first press loads libcurl and uses the boxes for the first time
    (void)curlTimeMs(service.url());
    // Paints still pending from the round before are taken out ahead of the clock, so that they
    // can't count for this press.
    for (int i = 0; i < count; ++i) {
        (void)damage.paintedSince(x11->connection());
        const auto start = std::chrono::steady_clock::now();
        press(window);
        const int painted = damage.paintedSince(x11->connection());
        // Taken before the result is checked and before curl runs, so neither is part of the
        // press's time.
        const double ours = msSince(start);
        if (!pressGaveResult(window) || painted == 0) {
            return 1;
        }
        std::printf("%f %f\n", ours, curlTimeMs(service.url()));
    }
    return 0;
}

void registerWindowPressBenchmarks()
{
    const int count = smoke() ? 1 : 5;
    for (const double mb : {10.0, 50.0, 200.0}) {
        // A full run makes five presses, but three at 200 MB; a smoke run makes one at each size.
        registerWindowPress(mb, mb >= 200 && !smoke() ? 3 : count);
    }
}

#include "startup_bench.h"

#include "bench_support.h"
#include "table_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// Starts a program that prints the monotonic clock when the greeting (or, with untilWindow, the
// window after it) has been painted: offscreen, or with display on that X server through xcb.
double startUpMs(const QString& program, bool untilWindow, const QString& display = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (untilWindow) {
        environment.insert(u"WS_PROBE_UNTIL"_s, u"window"_s);
    }
    if (!display.isEmpty()) {
        environment.insert(u"DISPLAY"_s, display);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    }
    process.setProcessEnvironment(environment);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double start = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    process.start(program, {});
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.readAllStandardOutput().trimmed().toDouble() - start;
}

// The rows offscreen, or onX on the run's X server through xcb, where the platform plugin
// connects, loads its extensions and maps the windows.
void registerStartUp(const QString& app, const QString& bare, bool onX)
{
    const std::string where = onX ? " on Xvfb through xcb" : "";
    // As offscreen, both programs start a few times in turn before either is measured there.
    const auto warmed = std::make_shared<bool>(!onX);
    for (const bool untilWindow : {false, true}) {
        const std::string figure =
            untilWindow ? "start-up" + where +
                              ": process start to main window painted (baseline: bare Qt "
                              "program, the same greeting and a window of the same 21 widgets)"
                        : "start-up" + where +
                              ": process start to greeting painted (baseline: bare Qt "
                              "message box)";
        TableReporter::describe(figure, "<= 1.2 x baseline (ratio >= 0.83)");
        for (const bool ours : {true, false}) {
            const QString program = ours ? app : bare;
            registerTimed(
                figure + (ours ? "/ours" : "/baseline"),
                [app, bare, program, untilWindow, onX, warmed](benchmark::State& state) {
                    const QString display = onX ? xServerDisplay() : QString();
                    if (onX && display.isEmpty()) {
                        state.SkipWithError("no Xvfb");
                    }
                    for (int i = 0; i < (smoke() ? 1 : 3) && !*warmed && !display.isEmpty(); ++i) {
                        startUpMs(app, true, display);
                        startUpMs(bare, true, display);
                    }
                    *warmed = true;
                    for (auto _ : state) {
                        const double ms = startUpMs(program, untilWindow, display);
                        if (ms < 0) {
                            state.SkipWithError("no window painted");
                            break;
                        }
                        state.SetIterationTime(ms / 1000.0);
                    }
                },
                smoke() ? 1 : 11);
        }
    }
}

} // namespace

void registerStartUpBenchmarks()
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString app = directory + u"/bench_startup_app"_s;
    const QString bare = directory + u"/bench_startup_bare"_s;
    if (!QFile::exists(app) || !QFile::exists(bare)) {
        return;
    }
    // Whichever program starts first in a run is measured slower (cold caches, the processor
    // not yet at speed): start both a few times, in turn, before measuring either.
    for (int i = 0; i < (smoke() ? 1 : 5); ++i) {
        startUpMs(app, true);
        startUpMs(bare, true);
    }
    registerStartUp(app, bare, false);
    registerStartUp(app, bare, true);
}

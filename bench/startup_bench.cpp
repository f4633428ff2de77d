/*
 * Measures how long a program takes from its launch until it has painted, by starting it as a
 * child process and subtracting the launch time from the time the child prints. Registration first
 * starts both programs a few times without keeping the results, then adds a row for the greeting
 * and one for the window, each with our program beside the bare one. Both programs must lie in the
 * directory of the benchmark itself.
 */
#include "startup_bench.h"

#include "bench_support.h"
#include "table_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// Starts a program that prints the monotonic clock when the greeting (or, with untilWindow, the
// window after it) has been painted.
double startUpMs(const QString& program, bool untilWindow)
{
    QProcess process;
    // The child's error output goes straight to ours, so standard output holds only the number
    // that is parsed below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (untilWindow) {
        environment.insert(u"WS_PROBE_UNTIL"_s, u"window"_s);
    }
    process.setProcessEnvironment(environment);
    timespec now{};
    // The monotonic clock has the same origin in every process on the machine, so the child's
    // reading can be compared with this one. Both are in milliseconds.
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double start = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    process.start(program, {});
    // Also false when the program could not be started. The second wait lets the killed child end
    // before the QProcess is destroyed.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    // Output that is no number parses as 0, which makes the result negative, so the caller treats
    // it like a timeout.
    return process.readAllStandardOutput().trimmed().toDouble() - start;
}

} // namespace

void registerStartUpBenchmarks()
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString app = directory + u"/bench_startup_app"_s;
    const QString bare = directory + u"/bench_startup_bare"_s;
    if (!QFile::exists(app) || !QFile::exists(bare)) {
        // If either program is absent, no start-up rows are registered and the other benchmarks
        // still run.
        return;
    }
    // Whichever program starts first in a run is measured slower (cold caches, the processor
    // not yet at speed): start both a few times, in turn, before measuring either.
    for (int i = 0; i < (smoke() ? 1 : 5); ++i) {
        startUpMs(app, true);
        startUpMs(bare, true);
    }
    for (const bool untilWindow : {false, true}) {
        const std::string figure =
            untilWindow ? "start-up: process start to main window painted (baseline: bare Qt "
                          "program, the same greeting and a window of the same 21 widgets)"
                        : "start-up: process start to greeting painted (baseline: bare Qt "
                          "message box)";
        TableReporter::describe(figure, "<= 1.2 x baseline (ratio >= 0.83)");
        for (const bool ours : {true, false}) {
            const QString program = ours ? app : bare;
            registerTimed(
                figure + (ours ? "/ours" : "/baseline"),
                [program, untilWindow](benchmark::State& state) {
                    for (auto _ : state) {
                        const double ms = startUpMs(program, untilWindow);
                        if (ms < 0) {
                            state.SkipWithError("no window painted");
                            // After SkipWithError the loop has to be left by hand.
                            break;
                        }
                        state.SetIterationTime(ms / 1000.0);
                    }
                },
                smoke() ? 1 : 11);
        }
    }
}

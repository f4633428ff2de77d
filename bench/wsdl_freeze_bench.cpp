// How long the Read WSDL window leaves a timer-driven probe unanswered while it reads a WSDL of
// 88,500 operations (the longest gap between two answers), beside the same probe of an idle
// window; and the reading of 10k, 30k and 88.5k operations beside libxml2's streaming parse
// (its text reader, as `xmllint --stream` reads) of the same bytes.

#include "wsdl_freeze_bench.h"

#include "bench_support.h"
#include "table_reporter.h"
#include "wsdl_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <map>
#include <wsdl/description_loader.h>
#include <wsdl_window/frm_read_wsdl.h>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

int scaled(int operations)
{
    return smoke() ? operations / 100 : operations;
}

const QByteArray& wsdlOf(int operations)
{
    static std::map<int, QByteArray> made;
    auto [place, added] = made.try_emplace(operations);
    if (added) {
        place->second = wsdlOfOperations(operations);
    }
    return place->second;
}

// The longest gap, in seconds, between two answers of a 5 ms timer while the event loop runs
// until done() or for at most limit.
template <typename Done> double longestGap(Done done, std::chrono::milliseconds limit)
{
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    probe.start();
    while (!done() && clock.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e9;
}

// Each iteration's time: the longest gap while a Read WSDL window reads bytes from a file and
// lists its operations (and, with sample, shows the first one's sample and paints it).
void timeReading(benchmark::State& state, const QByteArray& bytes, int operations, bool sample)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"read.wsdl"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0) {
        state.SkipWithError("cannot write the WSDL");
        return;
    }
    file.close();
    for (auto _ : state) {
        frmReadWsdl window(path, {});
        window.show();
        auto* list = window.findChild<QListWidget*>(u"lstOperations"_s);
        auto* status = window.findChild<QLabel*>(u"lblStatus"_s);
        QCoreApplication::processEvents();
        window.read();
        QElapsedTimer sinceShown;
        const double gap = longestGap(
            [&] {
                if (status->text().startsWith(u"Error"_s)) {
                    return true;
                }
                if (list->count() == 0) {
                    return false;
                }
                if (!sample) {
                    return true;
                }
                if (!sinceShown.isValid()) {
                    if (list->currentRow() < 0) {
                        list->setCurrentRow(0); // the sample is written and shown
                    }
                    sinceShown.start();
                }
                return sinceShown.elapsed() > 300; // a moment for its paint
            },
            std::chrono::minutes(2));
        if (list->count() != operations) {
            state.SkipWithError(qPrintable(u"the window lists no operations: "_s + status->text()));
            return;
        }
        state.SetIterationTime(gap);
    }
}

} // namespace

void registerWsdlFreezeBenchmarks()
{
    const auto idleWindow = [](benchmark::State& state) {
        for (auto _ : state) {
            frmReadWsdl window({}, {});
            window.show();
            QCoreApplication::processEvents();
            state.SetIterationTime(
                longestGap([] { return false; }, std::chrono::milliseconds(smoke() ? 100 : 2000)));
        }
    };
    const int operations = scaled(88500);
    const std::string figure = "Read WSDL: the window's longest unanswered gap while it reads " +
                               std::to_string(operations) +
                               " operations (baseline: the same probe of an idle window)";
    TableReporter::describe(figure, "< 50 ms");
    registerTimed(
        figure + "/ours",
        [operations](benchmark::State& state) {
            timeReading(state, wsdlOf(operations), operations, false);
        },
        smoke() ? 1 : 3);
    registerTimed(figure + "/baseline", idleWindow, smoke() ? 1 : 3);

    // An element name of a mebibyte (the operation's too): listed, selected, its sample shown.
    const std::string named =
        "Read WSDL: the window's longest unanswered gap while it reads, lists "
        "and shows the sample of an operation whose names are 1 MiB long "
        "(baseline: the same probe of an idle window)";
    TableReporter::describe(named, "< 50 ms");
    registerTimed(
        named + "/ours",
        [](benchmark::State& state) {
            QByteArray bytes = wsdlOfOperations(1);
            bytes.replace("Operation0", QByteArray(smoke() ? 1024 : 1024 * 1024, 'N'));
            timeReading(state, bytes, 1, true);
        },
        smoke() ? 1 : 3);
    registerTimed(named + "/baseline", idleWindow, smoke() ? 1 : 3);

    for (const int count : {scaled(10000), scaled(30000), scaled(88500)}) {
        registerPair(
            "WSDL: read, resolved and listed, " + std::to_string(count) +
                " operations (baseline: libxml2's streaming parse of the same bytes)",
            "<= 2 x baseline",
            [count] {
                const QByteArray& bytes = wsdlOf(count);
                benchmark::DoNotOptimize(readDescription(QUrl(u"http://h/Service.asmx?wsdl"_s),
                                                         [&](const QUrl&) { return bytes; }));
            },
            [count] { streamingParse(wsdlOf(count)); });
    }
}

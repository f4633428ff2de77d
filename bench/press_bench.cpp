/*
 * Measures a press in the main window, in time and in memory, beside a bare libcurl fetch or a
 * computed floor, and times field extraction beside one plain scan. The register functions only
 * queue rows; what needs a fresh process goes through childBenchmark, whose arguments pressChild
 * dispatches on. A child prints its numbers on one line and tells success by its exit code. The
 * memory children also start this same program with --service, read the address from its first
 * line, and close its input when they are done.
 */
#include "press_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <main_window/frm_main.h>
#include <soap/extraction.h>
#include <soap/field_search.h>
#include <soap/response_buffers.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// The first press of a fresh program (libcurl is loaded then), or libcurl's first fetch in a
// fresh process, loading the same library the same way.
int firstPressChild(bool ours, qsizetype characters)
{
    // Built before either clock starts, so making the response is in neither figure.
    const Service service(SampleTexts::soapResponse(characters).toUtf8());
    if (!ours) {
        const QByteArray body = SampleTexts::soapRequest().toUtf8();
        const auto start = std::chrono::steady_clock::now();
        const QByteArray response = fetchWithCurl(service.url(), body);
        std::printf("%f\n", msSince(start));
        return response.isEmpty() ? 1 : 0;
    }
    // Building, showing and painting the window come before the clock; what remains is the press
    // itself, with the loading of libcurl.
    frmMain window;
    showFilledIn(window, service.url());
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    press(window);
    std::printf("%f\n", msSince(start));
    return pressGaveResult(window) ? 0 : 1;
}

// The program's own peak over a press, from a reset just before it, with the service in
// another process that built the response there; and the floor: what the program held before
// the press, the raw bytes and one UTF-16 copy of them.
int memoryChild(qsizetype characters)
{
    // In this process the service's own copies of the response would count in VmRSS and VmHWM and
    // hide what the press costs.
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QCoreApplication::applicationFilePath(),
                  {u"--service"_s, QString::number(characters)});
    // The service prints its line only once the response is built, hence the long wait. Without a
    // line there is no address to press against, and the child fails.
    if (!service.waitForReadyRead(60000)) {
        return 1;
    }
    // The line holds the address and the size in bytes; simplified() drops the newline, which
    // would otherwise stick to the last part.
    const QList<QByteArray> answer = service.readLine().simplified().split(' ');
    const QByteArray url = answer.value(0);
    const double rawMb = answer.value(1).toDouble() / 1048576.0;
    int result = 1;
    {
        frmMain window;
        showFilledIn(window, url);
        QCoreApplication::processEvents();
        // The base is read with the window already shown, and the peak reset after it, so that
        // neither start-up nor the first paint counts as the press's memory.
        const double base = statusMb("VmRSS");
        resetPeak();
        press(window);
        const double peak = statusMb("VmHWM");
        // Three times the raw size: once for the bytes, twice for their UTF-16 copy, at two bytes
        // a character and one byte a character in the response. A response of 50 MiB puts the
        // floor 150 MiB above the base.
        std::printf("%f %f\n", peak, base + rawMb * 3);
        result = pressGaveResult(window) ? 0 : 1;
    }
    // The service ends when its input closes; without this, waitForFinished would sit out its
    // timeout.
    service.closeWriteChannel();
    service.waitForFinished();
    return result;
}

// Three presses in a row, with the service in another process: the peak after each, from a
// reset just before the first.
int memorySeriesChild(qsizetype characters)
{
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QCoreApplication::applicationFilePath(),
                  {u"--service"_s, QString::number(characters)});
    if (!service.waitForReadyRead(60000)) {
        return 1;
    }
    // Only the address is needed here; the floor of this series is reckoned from the character
    // count.
    const QByteArray url = service.readLine().simplified().split(' ').value(0);
    int result = 0;
    {
        frmMain window;
        showFilledIn(window, url);
        QCoreApplication::processEvents();
        const double base = statusMb("VmRSS");
        resetPeak();
        QList<double> peaks;
        // The peak is not reset between the presses, so each reading is the highest so far and the
        // list can't fall. A press that needs no more than the earlier ones repeats the value
        // before it.
        for (int i = 0; i < 3; ++i) {
            press(window);
            peaks.append(statusMb("VmHWM"));
            // One failed press makes the whole child fail, even if later ones succeed.
            result |= pressGaveResult(window) ? 0 : 1;
        }
        // Once idle, what it still holds, beside what it held before and the text on show.
        QTest::qWait(ResponseBuffers::releaseDelayMs + 500);
        // Read after the release delay has passed with half a second to spare, while the window
        // still shows the last text.
        const double held = statusMb("VmRSS");
        // Two bytes for each UTF-16 character, in MiB: 52,428,800 characters make 100.
        const double shown = double(characters) * 2 / 1048576.0;
        // The third first: it is the figure; the first is its baseline, the second a row of its
        // own. The earlier text stays shown until the new one is whole, so from the second
        // press on one more text is held at the peak: flat means the third beside the second.
        std::printf("%f %f %f %f %f %f %f %f\n", peaks[2], peaks[0], peaks[1], peaks[0], held,
                    base + shown, peaks[2], peaks[1]);
    }
    service.closeWriteChannel();
    service.waitForFinished();
    return result;
}

// One child run fills four figures. Its first number is the registered row's own; the other seven
// go to the names in the list below, in the same order. The child's printf and this list must
// therefore change together, or numbers land under the wrong figure.
void registerMemorySeries(double mb)
{
    const std::string third = "peak memory, the third of three presses in a row, " + sizeName(mb) +
                              " response (baseline: the peak after the first)";
    const std::string second = "peak memory, the second of three presses in a row, " +
                               sizeName(mb) + " response (baseline: the peak after the first)";
    const std::string held = "memory held once idle after the three presses, " + sizeName(mb) +
                             " response (baseline: its base + one UTF-16 copy, the text shown)";
    const std::string flat =
        "peak memory, the third of three presses in a row beside the second, " + sizeName(mb) +
        " response (baseline: the peak after the second)";
    // The ratio is the baseline over ours: 1 / 1.1 is about 0.91.
    TableReporter::describe(third, "<= 1.1 x baseline (ratio >= 0.91)");
    TableReporter::describe(second, "");
    TableReporter::describe(flat, "<= 1.1 x baseline (ratio >= 0.91)");
    TableReporter::describe(held, "<= 1.1 x baseline (ratio >= 0.91)");
    registerTimed(
        third + "/ours",
        [characters = megabytes(mb), third, second, held, flat](benchmark::State& state) {
            childBenchmark(state, {u"press-memory-series"_s, QString::number(characters)}, 120000,
                           {third + "|baseline|MB", second + "|ours|MB", second + "|baseline|MB",
                            held + "|ours|MB", held + "|baseline|MB", flat + "|ours|MB",
                            flat + "|baseline|MB"},
                           true);
        },
        1);
}

// Registers the rows for one size of response: the warm press, the warm fetch and, for the middle
// sizes, the time from last byte to shown text.
void registerPress(double mb, int repetitions)
{
    // Any size below 1 counts as 1000 characters, whatever the fraction.
    const qsizetype characters = mb < 1 ? 1000 : megabytes(mb);
    const std::string size = mb < 1 ? std::string("1 KB") : sizeName(mb);
    const std::string warm =
        "press: warm, whole, " + size + " response (baseline: libcurl's fetch of the same bytes)";
    TableReporter::describe(warm, mb >= 50 ? "<= 1.5 x baseline (ratio >= 0.67)" : "");
    // The lambdas run after this function has returned and share ownership, so one service answers
    // all the rows of its size. The response is built while registering, outside the measured
    // loops.
    const auto service = std::make_shared<Service>(SampleTexts::soapResponse(characters).toUtf8());
    // The window presses once before the measured press: libcurl and the first use of the
    // boxes are the first press's figure.
    registerTimed(
        warm + "/ours",
        [service](benchmark::State& state) {
            frmMain window;
            showFilledIn(window, service->url());
            press(window);
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                press(window);
                // The library takes seconds, msSince gives milliseconds.
                state.SetIterationTime(msSince(start) / 1000.0);
            }
            // Checked after the loop, so that the check is not timed; it looks at what the last
            // press left in the window.
            if (!pressGaveResult(window)) {
                state.SkipWithError("the press did not give the expected result");
            }
        },
        repetitions);
    registerTimed(
        warm + "/baseline",
        [service](benchmark::State& state) {
            const QByteArray body = SampleTexts::soapRequest().toUtf8();
            // An unmeasured fetch, to match the window's unmeasured press: both sides start with
            // libcurl loaded.
            fetchWithCurl(service->url(), body);
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(fetchWithCurl(service->url(), body));
                state.SetIterationTime(msSince(start) / 1000.0);
            }
        },
        repetitions);
    // Of the sizes registered below, 10 and 50 pass; 1 itself does not.
    if (mb > 1 && mb <= 50) {
        // Decoding, extraction and painting have no counterpart in a bare fetch: no ratio.
        const std::string after =
            "press: warm, last byte sent to both boxes shown, " + size + " response (no baseline)";
        TableReporter::describe(after, "<= 400 ms");
        registerTimed(
            after + "/ours",
            [service](benchmark::State& state) {
                frmMain window;
                showFilledIn(window, service->url());
                press(window);
                for (auto _ : state) {
                    press(window);
                    // The clock is read as soon as the press returns, before asking the service,
                    // whose latest response is then the one to this press.
                    const auto end = std::chrono::steady_clock::now();
                    state.SetIterationTime(
                        std::chrono::duration<double>(end - service->lastByteSent()).count());
                }
            },
            repetitions);
    }
}

} // namespace

// Runs the measurement that the first argument names and returns the exit code: 0 for a good
// result, 1 for a failed measurement, 2 for an unknown mode. A missing argument reads as an empty
// string and so ends as unknown.
int pressChild(const QStringList& args)
{
    if (args.value(0) == u"first-press") {
        return firstPressChild(args.value(1) == u"ours", args.value(2).toLongLong());
    }
    if (args.value(0) == u"press-memory") {
        return memoryChild(args.value(1).toLongLong());
    }
    if (args.value(0) == u"press-memory-series") {
        return memorySeriesChild(args.value(1).toLongLong());
    }
    std::fprintf(stderr, "unknown child mode\n");
    return 2;
}

int serviceProcess(qsizetype characters)
{
    // The size printed is that of the encoded bytes, which the memory child needs for its floor,
    // not the character count asked for.
    const QByteArray body = SampleTexts::soapResponse(characters).toUtf8();
    const Service service(body);
    return serveUntilInputCloses(service.url(), body.size());
}

void registerExtractionBenchmarks()
{
    // Static, so that the lambdas below can use them without a capture and still find them when
    // the benchmarks run, after this function has returned.
    static const QString response = SampleTexts::soapResponse(megabytes(10));
    static const QStringList fields = SampleTexts::fieldNames();
    const std::string figure =
        "extraction: 20 fields, " + sizeName(10) + " (baseline: one indexOf scan)";
    const std::string byField = "extraction field by field: 20 x buscarXML, " + sizeName(10) +
                                " (baseline: one indexOf scan)";
    TableReporter::describe(figure, "<= 100 ms");
    TableReporter::describe(byField, "for scale");
    // The baseline is the cost of reading through the text once. A match would end the scan early
    // and make the baseline too small.
    const auto scan = [](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(QStringView(response).indexOf(u"</NotInTheResponse>"));
        }
    };
    const auto timed = [](const std::string& name, auto body) {
        benchmark::RegisterBenchmark(name.c_str(), body)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    };
    // All fields go in with one call, while the field by field row below calls once per field on
    // the same text.
    timed(figure + "/ours", [](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(findElementTexts(fields, response));
        }
    });
    timed(figure + "/baseline", scan);
    timed(byField + "/ours", [](benchmark::State& state) {
        for (auto _ : state) {
            QStringList texts;
            for (const QString& field : fields) {
                texts.append(Extraction::elementText(field, response));
            }
            benchmark::DoNotOptimize(texts);
        }
    });
    timed(byField + "/baseline", scan);
}

void registerPressBenchmarks()
{
    const int repetitions = smoke() ? 1 : 5;
    const std::string first = "press: first of a fresh program, whole, 1 KB response (baseline: "
                              "libcurl's first fetch in a fresh process)";
    TableReporter::describe(first, "");
    for (const bool ours : {true, false}) {
        // The order is what pressChild reads: mode, side, characters.
        const QStringList args{u"first-press"_s, ours ? u"ours"_s : u"baseline"_s, u"1000"_s};
        registerTimed(
            first + (ours ? "/ours" : "/baseline"),
            [args](benchmark::State& state) { childBenchmark(state, args, 20000); }, repetitions);
    }
    // The 200 MB rows are repeated three times instead of five in a full run; a smoke run does
    // each once.
    for (const double mb : {0.001, 1.0, 10.0, 50.0, 200.0}) {
        registerPress(mb, mb >= 200 && !smoke() ? 3 : repetitions);
    }
    const std::string memory =
        "peak memory of the program over a press, " + sizeName(50) +
        " response (baseline: the floor, its base + raw bytes + one UTF-16 copy)";
    TableReporter::describe(memory, "< 450 MB");
    registerTimed(
        memory + "/ours",
        [characters = megabytes(50), memory](benchmark::State& state) {
            childBenchmark(state, {u"press-memory"_s, QString::number(characters)}, 60000,
                           {memory + "|baseline|MB"}, true);
        },
        1);
    for (const double mb : {50.0, 200.0}) {
        registerMemorySeries(mb);
    }
}

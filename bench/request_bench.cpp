// Substitution and extraction at sizes where doing them step by step freezes the window:
// 100,000 placeholders in 1.3 MB and 100 in 10 MB, and 1,000 fields over 50 MB of "<a". The
// baseline, the step-by-step way, stops at its cap and shows as "> cap".

#include "request_bench.h"

#include "support/value_by_value.h"
#include "table_reporter.h"

#include <main_window/request/request_path.h>
#include <soap/extraction.h>
#include <soap/field_search.h>

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Being set is enough: an empty value or 0 also makes a smoke run.
bool smoke()
{
    return qEnvironmentVariableIsSet("WS_BENCH_SMOKE");
}

// A smoke run takes a hundredth of each size.
qsizetype scaled(qsizetype size)
{
    // At least 1, since substitutionOf divides by the count: 100 placeholders become 1, and a size
    // of 50 would otherwise become 0.
    return smoke() ? qMax<qsizetype>(1, size / 100) : size;
}

// The time in milliseconds after which a baseline gives up.
int capMs()
{
    return smoke() ? 500 : 20000;
}

// The value at index k - 1 belongs to the placeholder numbered k.
struct Substitution {
    QString request;
    QStringList values;
};

// `count` placeholders, each in an element of its own, padded to about `bytes` characters.
Substitution substitutionOf(qsizetype count, qsizetype bytes)
{
    Substitution s;
    // Each placeholder gets an equal share of the size, less about 24 characters for its element.
    // 10,000,000 characters over 100 placeholders leave 99,976 of filler each; a share under 24
    // leaves none.
    const qsizetype padding = qMax<qsizetype>(0, bytes / count - 24);
    const QString filler(padding, u'Q');
    s.request.reserve(bytes + 64);
    s.request += u"<?xml version=\"1.0\"?><soap:Envelope><soap:Body>"_s;
    // Numbers start at 1. From the tenth on, a shorter name begins a longer one, as @Parametro1
    // does @Parametro10.
    for (qsizetype k = 1; k <= count; ++k) {
        s.request += u"<p>@Parametro"_s + QString::number(k) + u"</p>"_s + filler;
        s.values << u"v"_s + QString::number(k);
    }
    s.request += u"</soap:Body></soap:Envelope>"_s;
    return s;
}

// The label is passed in ready-made, so the caller must match it to the scaled size; megabytes
// here are millions of characters.
void registerSubstitution(qsizetype count, double megabytes, const std::string& size)
{
    const std::string figure = "substitution: " + std::to_string(scaled(count)) +
                               " placeholders, " + size + " (baseline: value by value)";
    TableReporter::describe(figure, "<= 50 ms");
    // Shared by both rows, so they work on the same text, and kept alive by the lambdas until the
    // benchmarks run.
    const auto input = std::make_shared<Substitution>(
        substitutionOf(scaled(count), scaled(qsizetype(megabytes * 1e6))));
    benchmark::RegisterBenchmark((figure + "/ours").c_str(),
                                 [input](benchmark::State& state) {
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(RequestPath::substituteValues(
                                             input->request, input->values));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(smoke() ? 0.01 : 0.5)
        ->Repetitions(smoke() ? 1 : 5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((figure + "/baseline").c_str(),
                                 [input](benchmark::State& state) {
                                     for (auto _ : state) {
                                         bool capped = false;
                                         QElapsedTimer clock;
                                         clock.start();
                                         benchmark::DoNotOptimize(
                                             valueByValue(input->request, input->values, [&] {
                                                 // The comparison is made first, then stored and
                                                 // returned: the same answer stops the work and marks
                                                 // the row below.
                                                 return capped = clock.elapsed() > capMs();
                                             }));
                                         // A capped run still records its time, which is then only
                                         // a lower bound; the label tells it from a finished one.
                                         state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
                                         if (capped) {
                                             state.SetLabel("capped");
                                         }
                                     }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

// The field count stays at 1000 in a smoke run; only the text shrinks, from 50,000,000 characters
// to 500,000.
void registerExtraction()
{
    const qsizetype fieldCount = 1000;
    const qsizetype size = scaled(50 * 1000 * 1000);
    const std::string figure = "extraction: " + std::to_string(fieldCount) + " fields over " +
                               (smoke() ? "500 KB" : std::string("50 MB")) +
                               " of \"<a\" (baseline: buscarXML field by field)";
    TableReporter::describe(figure, "<= 1 s");
    // Two characters a repeat, hence half the size. The text opens a tag at every other character,
    // closes none and holds no field's name, so no search can end early on a match.
    auto response = std::make_shared<QString>(u"<a"_s.repeated(size / 2));
    auto fields = std::make_shared<QStringList>();
    for (qsizetype i = 0; i < fieldCount; ++i) {
        *fields << u"field"_s + QString::number(i);
    }
    benchmark::RegisterBenchmark((figure + "/ours").c_str(),
                                 [response, fields](benchmark::State& state) {
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(
                                             findElementTexts(*fields, *response));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(smoke() ? 0.01 : 0.5)
        ->Repetitions(smoke() ? 1 : 3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((figure + "/baseline").c_str(),
                                 [response, fields](benchmark::State& state) {
                                     // Manual time and a single iteration, as one pass may take
                                     // the whole cap.
                                     for (auto _ : state) {
                                         QElapsedTimer clock;
                                         clock.start();
                                         QStringList texts;
                                         for (const QString& field : *fields) {
                                             texts.append(
                                                 Extraction::elementText(field, *response));
                                             // Looked at after each field, so at least one is
                                             // searched and the time can pass the cap by the
                                             // length of one search.
                                             if (clock.elapsed() > capMs()) {
                                                 state.SetLabel("capped");
                                                 // Leaves only the loop over the fields; the time so
                                                 // far is still recorded below.
                                                 break;
                                             }
                                         }
                                         benchmark::DoNotOptimize(texts);
                                         state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
                                     }
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

void registerRequestBenchmarks()
{
    // Many small placeholders against few in a large text: the first weighs on the number of
    // replacements, the second on the characters copied. A smoke run has 1,000 and 1 of them.
    registerSubstitution(100000, 1.3, smoke() ? "13 KB" : "1.3 MB");
    registerSubstitution(100, 10, smoke() ? "100 KB" : "10 MB");
    registerExtraction();
}

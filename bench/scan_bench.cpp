// Finding in a text beside std::boyer_moore_horspool_searcher over the same UTF-16 units and
// beside searches of the same bytes with glibc's memmem (two-way) and a memchr-driven one; the
// XML colouring's scan beside a memchr over the same bytes.

#include "scan_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <textview/scan/match_count.h>
#include <textview/scan/xml_colouring.h>

#include <QElapsedTimer>

#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// 256 MiB of UTF-16, a hundred times less in a smoke run.
qsizetype mebi256Units()
{
    // 128 Mi units of two bytes each make 256 MiB. A smoke run gets 134217728 / 100 = 1342177
    // units, about 2.6 MiB.
    return (qsizetype(128) << 20) / (smoke() ? 100 : 1);
}

std::string mebi256Name()
{
    // These sizes are written out by hand and must follow mebi256Units() when it changes.
    return smoke() ? "2.6 MiB (1.3 Mi characters)" : "256 MiB (128 Mi characters)";
}

// Texts are made on first use and kept for the rows after it.
const QString& sample(const std::string& name, const std::function<QString()>& make)
{
    // One large text at a time.
    static std::string madeName;
    // The name alone decides whether the held text is reused; `make` is not compared. Two
    // different texts under one name would therefore be mixed up, and a returned reference dies as
    // soon as another name is asked for.
    static std::unique_ptr<QString> made;
    if (!made || madeName != name) {
        // Freeing the old text before making the new one keeps two large texts from being in
        // memory together.
        made.reset();
        made = std::make_unique<QString>(make());
        madeName = name;
    }
    return *made;
}

const QString& oneLineWords()
{
    return sample("words", [] {
        return SampleTexts::text(mebi256Units(), SampleTexts::Shape::OneLineWords);
    });
}

// The words with one "Zebra" as their last word.
const QString& wordsEndingInZebra()
{
    return sample("zebra", [] {
        QString text = SampleTexts::text(mebi256Units(), SampleTexts::Shape::OneLineWords);
        // Five units are replaced by five, so the length stays the same. The match starts six
        // units before the end, and the filler holds no "z", so a search has to cross nearly the
        // whole text to reach it.
        text.replace(text.size() - 6, 5, u"Zebra"_s);
        return text;
    });
}

// The hash has to agree with SameFolded: two units that compare equal must hash alike, or the
// searcher would look up the wrong shift for one of them and jump over matches.
struct Folded {
    size_t operator()(char16_t c) const { return std::hash<char16_t>()(TextSearch::fold(c)); }
};
struct SameFolded {
    bool operator()(char16_t a, char16_t b) const
    {
        return TextSearch::fold(a) == TextSearch::fold(b);
    }
};

// Every match with the standard searcher, overlapping ones included, as ours counts.
template <typename Searcher>
qsizetype countWith(const QString& text, const Searcher& searcher, bool firstOnly)
{
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    const auto* end = begin + text.size();
    qsizetype count = 0;
    // After a match the search resumes one unit past its start, which is what counts overlaps:
    // "aa" in "aaaa" is found at 0, 1 and 2, giving 3. An empty text skips the loop and gives 0.
    for (const char16_t* at = begin; at < end; ++at) {
        at = searcher(at, end).first;
        // The searcher returns the end when nothing is found. Leaving here also keeps the loop's
        // increment from moving the pointer beyond the end.
        if (at == end) {
            break;
        }
        ++count;
        if (firstOnly) {
            break;
        }
    }
    return count;
}

qsizetype baselineCount(const QString& text, const std::u16string& needle, bool matchCase,
                        bool firstOnly)
{
    // The two searchers are different types, hence two calls to the template. Each keeps iterators
    // into `needle`, which outlives the search because the caller's string lasts until this
    // function returns.
    if (matchCase) {
        return countWith(text, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()),
                         firstOnly);
    }
    return countWith(
        text,
        std::boyer_moore_horspool_searcher(needle.begin(), needle.end(), Folded(), SameFolded()),
        firstOnly);
}

void registerFind()
{
    const std::string size = mebi256Name();
    const std::string searcher = " (baseline: std::boyer_moore_horspool_searcher, ";
    // The ratio in the targets is baseline over ours, so 1.5 times the baseline's time is 1 / 1.5
    // = 0.67.
    registerPair(
        "find: the first match, the text's last word, " + size + " one line, case ignored" +
            searcher + "case ignored)",
        "<= 50 ms, <= 1.5 x baseline (ratio >= 0.67)",
        [] {
            // The needle is lower case and the text has "Zebra", so this row finds its match
            // through folding. Building the search object is part of the measured work, as
            // building the searcher is for the baseline.
            const TextSearch search(u"zebra", Qt::CaseInsensitive);
            benchmark::DoNotOptimize(search.indexIn(wordsEndingInZebra()));
        },
        [] {
            benchmark::DoNotOptimize(baselineCount(wordsEndingInZebra(), u"zebra", false, true));
        });
    for (const bool matchCase : {false, true}) {
        const std::string how = matchCase ? "case matters" : "case ignored";
        registerPair(
            "find: count every \"dolor\" in 1 MiB slices, " + size + " one line, " + how +
                searcher + how + ")",
            "<= 1.5 x baseline (ratio >= 0.67)",
            [matchCase] {
                const TextSearch search(u"dolor",
                                        matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
                const QString& text = oneLineWords();
                MatchCount count;
                count.restart(text.size());
                // The body is empty because advance() does the work, one slice a call, and returns
                // true once the text is finished. restart() comes first to give the count the
                // text's length.
                while (!count.advance(text, search, qsizetype(1) << 20)) {
                }
                benchmark::DoNotOptimize(count.count());
            },
            [matchCase] {
                benchmark::DoNotOptimize(baselineCount(oneLineWords(), u"dolor", matchCase, false));
            });
    }
    // The count's memory beside what keeping every match's position would take.
    const std::string memory = "find: memory for the count of every \"dolor\", " + size +
                               " one line (baseline: 8 bytes a match)";
    TableReporter::describe(memory, "bounded, << baseline");
    benchmark::RegisterBenchmark((memory + "/ours").c_str(), [memory](benchmark::State& state) {
        const QString& text = oneLineWords();
        const TextSearch search(u"dolor", Qt::CaseInsensitive);
        MatchCount count;
        count.restart(text.size());
        // The count is restarted once, ahead of this loop, and the row reports memory rather than
        // time, so it is registered for a single iteration.
        for (auto _ : state) {
            while (!count.advance(text, search, qsizetype(1) << 20)) {
            }
        }
        state.counters["MB"] = double(count.memoryBytes()) / 1048576.0;
        // The counter's name has the form figure|side|unit, which lets this one benchmark supply
        // the baseline too. At full size the text has 871544 matches, so 8 bytes each come to
        // about 6.65 MB.
        state.counters[memory + "|baseline|MB"] = double(count.count()) * 8 / 1048576.0;
    })->Iterations(1);
}

// Matches of needle in text over the UTF-16 bytes, overlapping ones included as ours counts:
// with glibc's memmem (two-way), or with memchr for the needle's first byte and a compare of
// the rest at each, as the fastest line searchers drive theirs. A match at an odd byte is no
// match of whole units and is passed over.
qsizetype bytesCount(const QString& text, QStringView needle, bool firstOnly, bool twoWay)
{
    // The needle must not be empty: its first byte is read, and its byte length less one is used
    // as a compare length.
    const char* begin = reinterpret_cast<const char*>(text.utf16());
    const char* end = begin + text.size() * 2;
    const auto* bytes = reinterpret_cast<const char*>(needle.utf16());
    const size_t needleBytes = size_t(needle.size()) * 2;
    const auto next = [&](const char* at) -> const char* {
        if (twoWay) {
            return static_cast<const char*>(memmem(at, size_t(end - at), bytes, needleBytes));
        }
        // `at` does not pass `end`, so the difference is not negative and the cast to an unsigned
        // size cannot wrap.
        while (size_t(end - at) >= needleBytes) {
            const auto* first = static_cast<const char*>(memchr(at, bytes[0], size_t(end - at)));
            // If the rest of the text is shorter than the needle here, it is shorter at each later
            // place too, so the search can stop.
            if (first == nullptr || size_t(end - first) < needleBytes) {
                return nullptr;
            }
            // memchr has already matched the first byte, so the compare starts at the second.
            if (std::memcmp(first + 1, bytes + 1, needleBytes - 1) == 0) {
                return first;
            }
            at = first + 1;
        }
        return nullptr;
    };
    qsizetype count = 0;
    for (const char* at = begin; at < end;) {
        const char* found = next(at);
        if (found == nullptr) {
            break;
        }
        // In little-endian order U+6100 U+0061 is the bytes 00 61 61 00, and the needle U+6161
        // would match at byte 1, across two units. The search goes on just one byte later, since a
        // whole-unit match may begin there.
        if ((found - begin) % 2 != 0) {
            at = found + 1;
            continue;
        }
        ++count;
        if (firstOnly) {
            break;
        }
        // Two bytes are one unit, so overlapping matches count: "aa" in "aaa" is found at bytes 0
        // and 4 - 2 = 2, giving 2.
        at = found + 2;
    }
    return count;
}

// Case matters: the same finds beside searches of the bytes as fast as the C library's.
void registerFindBesideBytes()
{
    const std::string size = mebi256Name();
    // These rows exist only for matching case, because comparing raw bytes cannot fold letters.
    // Both baselines run over the same two texts as the rows of registerFind().
    for (const bool twoWay : {true, false}) {
        const std::string searcher =
            twoWay ? " (baseline: glibc's memmem over the same bytes)"
                   : " (baseline: memchr for the first byte, then a compare, the same bytes)";
        registerPair(
            "find: the first match, the text's last word, " + size + " one line, case matters" +
                searcher,
            "<= 1.5 x baseline (ratio >= 0.67)",
            [] {
                const TextSearch search(u"Zebra", Qt::CaseSensitive);
                benchmark::DoNotOptimize(search.indexIn(wordsEndingInZebra()));
            },
            [twoWay] {
                benchmark::DoNotOptimize(bytesCount(wordsEndingInZebra(), u"Zebra", true, twoWay));
            });
        registerPair(
            "find: count every \"dolor\" in 1 MiB slices, " + size + " one line, case matters" +
                searcher,
            "<= 1.5 x baseline (ratio >= 0.67)",
            [] {
                const TextSearch search(u"dolor", Qt::CaseSensitive);
                const QString& text = oneLineWords();
                MatchCount count;
                count.restart(text.size());
                while (!count.advance(text, search, qsizetype(1) << 20)) {
                }
                benchmark::DoNotOptimize(count.count());
            },
            [twoWay] {
                benchmark::DoNotOptimize(bytesCount(oneLineWords(), u"dolor", false, twoWay));
            });
    }
}

// Needles that compare much of themselves at many places, over texts made of their units: each
// beside a plain scan of the same text (a search for a unit it does not hold), with the longest
// slice of the count beside the few milliseconds the find bar gives one.
struct HostileFind {
    // The name labels the row and is also the key for sample(), so it must be unique among all the
    // texts. Text and needle are functions so that listing the rows allocates neither.
    std::string name;
    std::function<QString()> text;
    std::function<QString()> needle;
    bool count; // the count in slices, else the first match
};

void registerHostileFind()
{
    // Text and needle shrink by the same factor, which keeps their proportion: 10 K over 10 M
    // becomes 100 over 100000.
    const auto scaled = [](qsizetype units) { return units / (smoke() ? 100 : 1); };
    // A needle of one repeated unit matches at nearly every place: 10 K over 10 M gives 9990001
    // overlapping matches. The one ending in "ba" agrees with the text for 2000 units and fails at
    // "b", which the text lacks. In the last row the 1 is added after scaling, so the needle stays
    // one unit too long in a smoke run as well.
    const std::vector<HostileFind> rows{
        {"10 K \"x\" over 10 M \"x\", the first match",
         [scaled] { return QString(scaled(10'000'000), u'x'); },
         [scaled] { return QString(scaled(10'000), u'x'); }, false},
        {"10 K \"x\" over 10 M \"x\", the count",
         [scaled] { return QString(scaled(10'000'000), u'x'); },
         [scaled] { return QString(scaled(10'000), u'x'); }, true},
        {"2000 \"a\" and \"ba\" over 20 M \"a\", the first match (none)",
         [scaled] { return QString(scaled(20'000'000), u'a'); },
         [scaled] { return QString(scaled(2000), u'a') + u"ba"_s; }, false},
        {"2000 \"a\" and \"ba\" over 20 M \"a\", the count",
         [scaled] { return QString(scaled(20'000'000), u'a'); },
         [scaled] { return QString(scaled(2000), u'a') + u"ba"_s; }, true},
        {"1 M \"x\" over 4 M \"x\", the count",
         [scaled] { return QString(scaled(4'000'000), u'x'); },
         [scaled] { return QString(scaled(1'000'000), u'x'); }, true},
        {"a needle 1 longer than the text, 4 M \"x\", the first match",
         [scaled] { return QString(scaled(4'000'000), u'x'); },
         [scaled] { return QString(scaled(4'000'000) + 1, u'x'); }, false},
    };
    for (const HostileFind& row : rows) {
        const std::string figure = "find, hostile: " + row.name +
                                   ", case ignored (baseline: "
                                   "the text scanned for a unit it does not hold)";
        const std::string slice = "find, hostile: the count's longest slice, " + row.name +
                                  " (baseline: the find bar's 4 ms)";
        TableReporter::describe(figure, "linear: <= 50 x baseline (ratio >= 0.02)");
        // Only the counting rows work in slices, so only they get the second figure. Its baseline
        // is a fixed 4 ms, entered directly because no benchmark measures it.
        if (row.count) {
            TableReporter::describe(slice, "<= baseline (ratio >= 1)");
            TableReporter::setValue(slice, "baseline", 4, "ms", figure);
        }
        // The benchmarks run after this function has returned and `rows` is gone, so the lambdas
        // capture copies of the fields.
        const std::string name = row.name;
        const auto makeText = row.text;
        const auto makeNeedle = row.needle;
        const bool count = row.count;
        benchmark::RegisterBenchmark(
            (figure + "/ours").c_str(),
            [name, makeText, makeNeedle, count, slice](benchmark::State& state) {
                const QString& text = sample(name, makeText);
                // Text and search object are made ahead of the timed loop, so neither adds to the
                // time of a pass.
                const TextSearch search(makeNeedle(), Qt::CaseInsensitive);
                // Declared outside the loop, so it keeps the slowest slice of all passes in this
                // run, not just of the last one.
                double longest = 0;
                for (auto _ : state) {
                    if (!count) {
                        benchmark::DoNotOptimize(search.indexIn(text));
                        continue;
                    }
                    // A new count for each iteration makes every pass go over the whole text
                    // again.
                    MatchCount matches;
                    matches.restart(text.size());
                    bool complete = false;
                    while (!complete) {
                        // The clock covers one call of advance(), because the figure is the
                        // longest single slice and not the average. Nanoseconds over 1e6 are
                        // milliseconds: 3200000 ns is 3.2.
                        QElapsedTimer clock;
                        clock.start();
                        complete = matches.advance(text, search, qsizetype(1) << 20);
                        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
                    }
                    benchmark::DoNotOptimize(matches.count());
                }
                if (count) {
                    // The name sends the value to the slice row instead of this benchmark's own
                    // figure. A plain counter is not divided by the iterations, so the maximum is
                    // reported as it is.
                    state.counters[slice + "|ours|ms"] = longest;
                }
            })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(smoke() ? 0.01 : 0.5)
            ->Repetitions(smoke() ? 1 : 3)
            ->ReportAggregatesOnly(true);
        // The texts consist of "x" or "a", so U+0001 is not found and each pass reads to the end.
        // That makes this time a measure of the text's length alone, against which ours shows
        // whether it stays linear. The shared name lets both sides use one text.
        benchmark::RegisterBenchmark((figure + "/baseline").c_str(),
                                     [name, makeText](benchmark::State& state) {
                                         const QString& text = sample(name, makeText);
                                         for (auto _ : state) {
                                             benchmark::DoNotOptimize(
                                                 QStringView(text).indexOf(u'\u0001'));
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(smoke() ? 0.01 : 0.5)
            ->Repetitions(smoke() ? 1 : 3)
            ->ReportAggregatesOnly(true);
    }
}

struct ScanText {
    std::string name;
    std::function<QString()> make;
};

void registerColouringScan()
{
    const qsizetype units = mebi256Units();
    // The texts put the scan in different states: whole elements, a response with its fields, tags
    // that open and are not closed, a comment without an end, and plain text with no markup. "<a"
    // is two characters, so half as many repeats give the wanted length.
    const std::vector<ScanText> texts{
        {mebi256Name() + " one line of XML items",
         [units] { return SampleTexts::text(units, SampleTexts::Shape::OneLineWords); }},
        {sizeName(50) + " SOAP response", [] { return SampleTexts::soapResponse(megabytes(50)); }},
        {sizeName(50) + " of \"<a\"", [] { return u"<a"_s.repeated(megabytes(50) / 2); }},
        {mebi256Name() + " comment that never ends",
         [units] {
             return u"<!--"_s + SampleTexts::text(units, SampleTexts::Shape::OneLineWords);
         }},
        {mebi256Name() + " one line, no blank",
         [units] { return SampleTexts::text(units, SampleTexts::Shape::OneLineBase64); }},
    };
    for (const ScanText& text : texts) {
        const std::string name = text.name;
        const auto make = text.make;
        const std::string figure =
            "xml colouring: the scan in 2 M-unit slices, " + name + " (baseline: memchr)";
        const std::string checkpoints =
            "xml colouring: checkpoints, " + name + " (baseline: 1 % of the text's UTF-16 size)";
        TableReporter::describe(figure, ">= 1 GB/s of UTF-16");
        TableReporter::describe(checkpoints, "<= baseline (ratio >= 1)");
        benchmark::RegisterBenchmark(
            (figure + "/ours").c_str(),
            [name, make, checkpoints](benchmark::State& state) {
                const QString& sampleText = sample(name, make);
                // One object serves all passes. reset() sends it back to the start each time;
                // without it, later iterations would not begin a new scan.
                XmlColouring colouring;
                for (auto _ : state) {
                    colouring.reset(sampleText.size());
                    while (!colouring.scanSome(sampleText, qsizetype(2) << 20)) {
                    }
                }
                const double bytes = double(sampleText.size()) * 2;
                // The library divides the total by the elapsed time, so the bytes of one pass are
                // multiplied by the number of iterations to give a rate.
                state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
                // Read after the loop, when the last scan is complete and its checkpoints are
                // still held. The allowance beside it is one hundredth of the text's bytes: about
                // 2.56 MB for 256 MiB.
                state.counters[checkpoints + "|ours|MB"] =
                    double(colouring.memoryBytes()) / 1048576.0;
                state.counters[checkpoints + "|baseline|MB"] = bytes / 100 / 1048576.0;
            })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(smoke() ? 0.01 : 0.5)
            ->Repetitions(smoke() ? 1 : 3)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(
            (figure + "/baseline").c_str(),
            [name, make](benchmark::State& state) {
                const QString& sampleText = sample(name, make);
                const size_t bytes = size_t(sampleText.size()) * 2;
                for (auto _ : state) {
                    // The texts are plain ASCII without control characters, so no byte of a unit
                    // is 0x01 and memchr reads all of them. A text with a unit such as U+0141
                    // would end the baseline early.
                    benchmark::DoNotOptimize(std::memchr(sampleText.utf16(), 0x01, bytes));
                }
                state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
            })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(smoke() ? 0.01 : 0.5)
            ->Repetitions(smoke() ? 1 : 3)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

// Only registers the rows. The large texts are made later, since sample() is called from the
// functions handed over here, and neighbouring rows with the same text name share one copy.
void registerScanBenchmarks()
{
    registerFind();
    registerFindBesideBytes();
    registerHostileFind();
    registerColouringScan();
}

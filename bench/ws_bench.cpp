// The program's figures beside their baselines, measured in one run. Heavy measurements run in
// a child process each (this program started again with --child), so that one's memory does not
// weigh on the next and a baseline that would take minutes can be stopped at its cap.

#include "loopback_service.h"
#include "request_bench.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <main_window/frm_main.h>
#include <soap/field_search.h>
#include <soap/xml_request_devi.h>
#include <textview/fast_text_view.h>
#include <windowing/text_area.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <set>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

using SampleTexts::Shape;

namespace {

bool smoke()
{
    return qEnvironmentVariableIsSet("WS_BENCH_SMOKE");
}

// Sizes in the table are decimal megabytes of characters; a smoke run shrinks them a hundredfold.
qsizetype megabytes(double mb)
{
    return qsizetype(mb * 1e6 / (smoke() ? 100 : 1));
}

QSize boxSize()
{
    return QSize(785, 169); // the XML response box
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double hwmOf(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

// The main window ready for a press against service: the fields filled in as a user would.
void fillIn(frmMain& window, const QByteArray& url)
{
    window.findChild<QLineEdit*>(u"txtUrl"_s)->setText(QString::fromLatin1(url));
    window.findChild<QLineEdit*>(u"txtSoapAction"_s)->setText(u"\"http://example.test/GetData\""_s);
    window.findChild<QLineEdit*>(u"txtCampos"_s)->setText(SampleTexts::fieldNames().join(u','));
    window.findChild<TextArea*>(u"txtXmlSoap"_s)->setText(SampleTexts::soapRequest());
}

// Presses "Get It!!" and returns once the XML response and Result boxes have been painted.
void press(frmMain& window)
{
    window.findChild<QPushButton*>(u"cmdRequest"_s)->click();
    window.findChild<TextArea*>(u"txtWsResponse"_s)->repaint();
    window.findChild<TextArea*>(u"txtResult"_s)->repaint();
    QCoreApplication::processEvents();
}

// ---- what a child process measures ----------------------------------------------------------

void setBoxText(QAbstractScrollArea* box, const QString& crlf, const QString& lf)
{
    if (auto* view = qobject_cast<FastTextView*>(box)) {
        view->setText(crlf);
    } else {
        static_cast<QPlainTextEdit*>(box)->setPlainText(lf);
    }
}

QAbstractScrollArea* makeBox(bool ours)
{
    QAbstractScrollArea* box = ours ? static_cast<QAbstractScrollArea*>(new FastTextView)
                                    : static_cast<QAbstractScrollArea*>(new QPlainTextEdit);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFixedSize(boxSize());
    box->show();
    (void)QTest::qWaitForWindowExposed(box);
    box->setFocus();
    // Shown with what the XML response box holds before a press, as in the window.
    setBoxText(box, u"waiting...\r\n"_s, u"waiting...\n"_s);
    box->viewport()->repaint();
    QCoreApplication::processEvents();
    return box;
}

double paintNow(QAbstractScrollArea* box, QElapsedTimer& timer)
{
    box->viewport()->repaint();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

int child(const QStringList& args)
{
    const QString mode = args.value(0);
    const bool ours = args.value(1) == u"ours";
    const qsizetype characters = args.value(2).toLongLong();
    const auto shape = Shape(args.value(3).toInt());
    if (mode == u"paint" || mode == u"latency") {
        QString crlf = SampleTexts::text(characters, shape);
        QString lf = QString(crlf).replace(u"\r\n"_s, u"\n"_s);
        QAbstractScrollArea* box = makeBox(ours);
        QElapsedTimer timer;
        timer.start();
        setBoxText(box, crlf, lf);
        // From here on the box holds the only copy, as after a press.
        crlf.clear();
        lf.clear();
        const double paint = paintNow(box, timer);
        if (mode == u"paint") {
            std::printf("%f\n", paint);
            return 0;
        }
        const QString metric = args.value(4);
        const int steps = args.value(5).toInt();
        double worst = 0;
        const auto step = [&](auto&& action) {
            timer.restart();
            action();
            worst = std::max(worst, paintNow(box, timer));
        };
        if (metric == u"end") {
            step([&] { QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier); });
        } else {
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            paintNow(box, timer);
            for (int i = 0; i < steps; ++i) {
                if (metric == u"key") {
                    step([&] { QTest::keyClick(box, Qt::Key_A); });
                } else {
                    step([&] {
                        const QPoint at = box->viewport()->rect().center();
                        QWheelEvent wheel(at, box->viewport()->mapToGlobal(at), QPoint(),
                                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                          Qt::NoScrollPhase, false);
                        QApplication::sendEvent(box->viewport(), &wheel);
                    });
                }
            }
        }
        std::printf("%f\n", worst);
        return 0;
    }
    if (mode == u"rss") {
        if (!ours) {
            const QString lf = SampleTexts::text(characters, Shape::OneLineWords);
            QAbstractScrollArea* box = makeBox(false);
            QElapsedTimer timer;
            timer.start();
            setBoxText(box, lf, lf);
            paintNow(box, timer);
            std::printf("%f\n", peakRssMb());
            return 0;
        }
        // The whole press with the response shown, as a user would have it.
        LoopbackService service(SampleTexts::soapResponse(characters).toUtf8());
        frmMain window;
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        fillIn(window, service.url());
        press(window);
        std::printf("%f\n", peakRssMb());
        return 0;
    }
    std::fprintf(stderr, "unknown child mode\n");
    return 2;
}

// ---- running children -----------------------------------------------------------------------

struct ChildRun {
    bool capped = false;
    double value = -1;
};

ChildRun runChild(const QStringList& args, int capMs, bool hwmWhenCapped = false)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{u"--child"_s} + args);
    process.waitForStarted();
    ChildRun run;
    if (!process.waitForFinished(capMs)) {
        run.capped = true;
        if (hwmWhenCapped) {
            run.value = hwmOf(process.processId());
        }
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.value = process.readAllStandardOutput().trimmed().toDouble();
    return run;
}

// Runs a child measurement as one benchmark iteration; a case that hit its cap once is not
// tried again in the same run.
void childBenchmark(benchmark::State& state, const QStringList& args, int capMs, bool memory)
{
    static std::set<QString> cappedBefore;
    const QString key = args.join(u' ');
    for (auto _ : state) {
        ChildRun run;
        if (cappedBefore.count(key) != 0) {
            run.capped = true;
        } else {
            run = runChild(args, capMs, memory);
        }
        if (run.capped) {
            cappedBefore.insert(key);
            state.SetLabel("capped");
            state.SetIterationTime(capMs / 1000.0);
        } else if (run.value < 0) {
            state.SkipWithError("the child process failed");
            break;
        } else {
            state.SetIterationTime(memory ? 0.001 : run.value / 1000.0);
        }
        if (memory) {
            state.counters["MB"] = run.value;
        }
    }
}

std::string sizeName(double mb)
{
    return smoke() ? u"%1 KB"_s.arg(mb * 10).toStdString() : u"%1 MB"_s.arg(mb).toStdString();
}

void registerBoxBenchmarks()
{
    const int cap = smoke() ? 3000 : 20000;
    for (double mb : {1.0, 10.0, 50.0}) {
        for (Shape shape :
             {Shape::OneLineWords, Shape::OneLineBase64, Shape::LinesWords, Shape::LinesBase64}) {
            const std::string figure = "box: set to first paint, " + sizeName(mb) + " " +
                                       SampleTexts::shapeName(shape).toStdString();
            TableReporter::describe(figure, mb >= 50   ? "<= 1 s, >= 10x"
                                            : mb >= 10 ? "<= 200 ms, >= 10x"
                                                       : ">= 10x");
            for (const bool ours : {true, false}) {
                const QStringList args{u"paint"_s, ours ? u"ours"_s : u"baseline"_s,
                                       QString::number(megabytes(mb)), QString::number(int(shape))};
                benchmark::RegisterBenchmark((figure + (ours ? "/ours" : "/baseline")).c_str(),
                                             [args, cap](benchmark::State& state) {
                                                 childBenchmark(state, args, cap, false);
                                             })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(smoke() || (!ours && mb >= 50) ? 1 : 3)
                    ->ReportAggregatesOnly(true);
            }
        }
    }
    struct Latency {
        const char* metric;
        const char* name;
        int steps;
        double mb;
        std::vector<Shape> shapes;
    };
    const std::vector<Shape> three{Shape::OneLineWords, Shape::OneLineBase64, Shape::LinesWords};
    const std::vector<Shape> oneLine{Shape::OneLineWords, Shape::OneLineBase64};
    for (const Latency& latency :
         {Latency{"end", "Ctrl+End", 1, 10, three}, Latency{"end", "Ctrl+End", 1, 50, oneLine},
          Latency{"key", "keystroke at the end", 10, 10, three},
          Latency{"wheel", "wheel step at the end", 10, 10, three}}) {
        for (Shape shape : latency.shapes) {
            const std::string figure = std::string("box: ") + latency.name + " (worst), " +
                                       sizeName(latency.mb) + " " +
                                       SampleTexts::shapeName(shape).toStdString();
            TableReporter::describe(figure, "<= 50 ms");
            for (const bool ours : {true, false}) {
                const QStringList args{
                    u"latency"_s,
                    ours ? u"ours"_s : u"baseline"_s,
                    QString::number(megabytes(latency.mb)),
                    QString::number(int(shape)),
                    QString::fromLatin1(latency.metric),
                    QString::number(ours ? latency.steps : std::min(latency.steps, 3))};
                benchmark::RegisterBenchmark((figure + (ours ? "/ours" : "/baseline")).c_str(),
                                             [args, cap](benchmark::State& state) {
                                                 childBenchmark(state, args, cap * 2, false);
                                             })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
            }
        }
    }
    const std::string memory =
        "peak memory, " + sizeName(50) + " response shown (baseline: Qt's box, same text)";
    TableReporter::describe(memory, "< 450 MB");
    for (const bool ours : {true, false}) {
        const QStringList args{u"rss"_s, ours ? u"ours"_s : u"baseline"_s,
                               QString::number(megabytes(50))};
        benchmark::RegisterBenchmark(
            (memory + (ours ? "/ours" : "/baseline")).c_str(),
            [args, cap](benchmark::State& state) { childBenchmark(state, args, cap * 3, true); })
            ->UseManualTime()
            ->Iterations(1);
    }
}

// ---- in-process measurements ----------------------------------------------------------------

void registerExtractionBenchmarks()
{
    static const QString response = SampleTexts::soapResponse(megabytes(10));
    static const QStringList fields = SampleTexts::fieldNames();
    const std::string figure =
        "extraction: 20 fields, " + sizeName(10) + " (baseline: one indexOf scan)";
    const std::string byField = "extraction field by field: 20 x buscarXML, " + sizeName(10) +
                                " (baseline: one indexOf scan)";
    TableReporter::describe(figure, "<= 100 ms");
    TableReporter::describe(byField, "for scale");
    const auto scan = [](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(QStringView(response).indexOf(u"</NotInTheResponse>"));
        }
    };
    benchmark::RegisterBenchmark((figure + "/ours").c_str(),
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(
                                             findElementTexts(fields, response));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((figure + "/baseline").c_str(), scan)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((byField + "/ours").c_str(),
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         QStringList texts;
                                         for (const QString& field : fields) {
                                             texts.append(
                                                 XMLRequestDevi::buscarXML(field, response));
                                         }
                                         benchmark::DoNotOptimize(texts);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((byField + "/baseline").c_str(), scan)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

void registerPressBenchmarks()
{
    for (const double mb : {0.001, 10.0}) {
        const qsizetype characters = mb < 1 ? 1000 : megabytes(mb);
        const std::string size = mb < 1 ? std::string("1 KB") : sizeName(mb);
        const std::string whole = "press: whole, " + size + " response (baseline: libcurl fetch)";
        const std::string after =
            "press: last byte to both boxes shown, " + size + " response (baseline: libcurl's own)";
        TableReporter::describe(whole, "");
        TableReporter::describe(after, mb < 1 ? "" : "<= 400 ms");
        const auto service =
            std::make_shared<LoopbackService>(SampleTexts::soapResponse(characters).toUtf8());
        const auto pressBenchmark = [service](benchmark::State& state, bool afterLastByte) {
            frmMain window;
            window.show();
            (void)QTest::qWaitForWindowExposed(&window);
            fillIn(window, service->url());
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                press(window);
                const auto end = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(
                                           end - (afterLastByte ? service->lastByteSent() : start))
                                           .count());
            }
            if (!window.findChild<TextArea*>(u"txtResult"_s)
                     ->text()
                     .startsWith(u"value 1,value 2")) {
                state.SkipWithError("the press did not give the expected result");
            }
        };
        const auto curl = [service](benchmark::State& state, bool afterLastByte) {
            const QByteArray body = SampleTexts::soapRequest().toUtf8();
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(fetchWithCurl(service->url(), body));
                const auto end = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(
                                           end - (afterLastByte ? service->lastByteSent() : start))
                                           .count());
            }
        };
        const int repetitions = smoke() ? 1 : 5;
        for (const bool afterLastByte : {false, true}) {
            const std::string& figure = afterLastByte ? after : whole;
            benchmark::RegisterBenchmark((figure + "/ours").c_str(), pressBenchmark, afterLastByte)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark((figure + "/baseline").c_str(), curl, afterLastByte)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
        }
    }
}

// ---- start-up -------------------------------------------------------------------------------

// Starts a program that prints the monotonic clock when its greeting has been painted.
double startUpMs(const QString& program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

void registerStartUpBenchmarks()
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString app = directory + u"/bench_greeting_app"_s;
    const QString bare = directory + u"/bench_greeting_bare"_s;
    const std::string figure =
        "start-up: process start to greeting painted (baseline: bare Qt message box)";
    TableReporter::describe(figure, "<= 1.2 x baseline (ratio >= 0.83)");
    // Whichever program starts first in a run is measured slower (cold caches, the processor
    // not yet at speed): start both a few times, in turn, before measuring either.
    if (QFile::exists(app) && QFile::exists(bare)) {
        for (int i = 0; i < (smoke() ? 1 : 5); ++i) {
            startUpMs(app);
            startUpMs(bare);
        }
    }
    for (const bool ours : {true, false}) {
        const QString program = ours ? app : bare;
        if (!QFile::exists(program)) {
            continue;
        }
        benchmark::RegisterBenchmark((figure + (ours ? "/ours" : "/baseline")).c_str(),
                                     [program](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const double ms = startUpMs(program);
                                             if (ms < 0) {
                                                 state.SkipWithError("no greeting");
                                                 break;
                                             }
                                             state.SetIterationTime(ms / 1000.0);
                                         }
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(smoke() ? 1 : 11)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        return child(QCoreApplication::arguments().mid(2));
    }
    registerStartUpBenchmarks();
    registerExtractionBenchmarks();
    registerRequestBenchmarks();
    registerPressBenchmarks();
    registerBoxBenchmarks();
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The box: the program's text view beside QPlainTextEdit of the same size and font, each case in
// a child process of its own.

#include "box_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <textview/fast_text_view.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Bench;
using SampleTexts::Shape;

namespace {

QSize boxSize()
{
    return QSize(785, 169); // the XML response box
}

// The program's view takes the CRLF text and QPlainTextEdit the LF one; the other argument is not
// looked at and may be empty. The static_cast holds because makeBox creates just these two types.
void setBoxText(QAbstractScrollArea* box, const QString& crlf, const QString& lf)
{
    if (auto* view = qobject_cast<FastTextView*>(box)) {
        view->setText(crlf);
    } else {
        static_cast<QPlainTextEdit*>(box)->setPlainText(lf);
    }
}

// The box has no parent and is not deleted by its callers: it lasts until the child process ends.
QAbstractScrollArea* makeBox(bool ours)
{
    QAbstractScrollArea* box = ours ? static_cast<QAbstractScrollArea*>(new FastTextView)
                                    : static_cast<QAbstractScrollArea*>(new QPlainTextEdit);
    // Without scroll bars, no text takes width or height from either viewport, so both boxes wrap
    // and paint the same area.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFixedSize(boxSize());
    box->show();
    (void)QTest::qWaitForWindowExposed(box);
    box->setFocus();
    // Shown with what the XML response box holds before a press, as in the window.
    setBoxText(box, u"waiting...\r\n"_s, u"waiting...\n"_s);
    // This paint comes before the callers start their timers, so what a box sets up once for its
    // first paint stays out of the figures.
    box->viewport()->repaint();
    QCoreApplication::processEvents();
    return box;
}

// Returns the milliseconds since the caller started the timer, so the timer has to be started
// right before the change to be measured. repaint() paints synchronously, and the events still
// pending are handled within the measured time.
double paintNow(QAbstractScrollArea* box, QElapsedTimer& timer)
{
    box->viewport()->repaint();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Used for the loop in the child and for the row's name, which therefore stay in step.
constexpr int repaints = 5;

// A text that once froze the box: set to first paint, the worst of a few repaints, and the peak
// memory above what the process held before the text was made (the text itself included).
int hardTextChild(bool ours, int index, int divisor)
{
    // Comes first, so that the box and the text are both made under the limit.
    limitMemory();
    QAbstractScrollArea* box = makeBox(ours);
    // Taken once the box stands, so Qt and the empty box are not counted. The peak is reset before
    // the text is built, which puts the text and what the box makes of it above the base.
    const double base = statusMb("VmRSS");
    resetPeak();
    // The index points into the list the parent walked, so the parent's divisor is needed to get
    // the same text.
    QString text = SampleTexts::hardTexts(divisor).value(index).build();
    QElapsedTimer timer;
    timer.start();
    setBoxText(box, text, text);
    text.clear(); // from here on the box holds the only copy, as after a press
    const double first = paintNow(box, timer);
    std::printf("%f ", first);
    // Sends the first figure off before the repaints: if the cap ends the child during them,
    // runChild can still read it.
    std::fflush(stdout);
    double worst = 0;
    for (int i = 0; i < repaints; ++i) {
        timer.restart();
        worst = std::max(worst, paintNow(box, timer));
        if (worst > 1000) {
            break; // far past any goal: one is enough, and the cap stays for the memory figure
        }
    }
    // The order is a contract with registerHardTextBenchmarks: first paint, worst repaint, memory.
    // The parent assigns them by position.
    std::printf("%f %f\n", worst, statusMb("VmHWM") - base);
    return 0;
}

int latencyChild(const QStringList& args)
{
    // The arguments are mode, side, characters, shape, metric and steps; the "paint" mode ends
    // after the shape.
    const QString mode = args.value(0);
    const bool ours = args.value(1) == u"ours";
    const qsizetype characters = args.value(2).toLongLong();
    const auto shape = Shape(args.value(3).toInt());
    QString crlf = SampleTexts::text(characters, shape);
    // Converted before the timer starts, so the baseline is not charged for it. Our side leaves it
    // empty, since setBoxText does not use it there.
    QString lf = ours ? QString() : QString(crlf).replace(u"\r\n"_s, u"\n"_s);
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
    // Null for the baseline. The metrics "paints" and "wrapahead" use it unchecked, so they may be
    // registered for our side only.
    auto* view = qobject_cast<FastTextView*>(box);
    if (metric == u"paints") {
        // The worst of several sets of the same text, each after a small one.
        const QString again = view->text();
        double worst = paint;
        // Starts at 1 because the first set was timed above: 5 means that one and four more.
        for (int i = 1; i < args.value(5).toInt(); ++i) {
            setBoxText(box, u"waiting...\r\n"_s, u"waiting...\n"_s);
            // The small text is painted too, but its time is dropped; the timer starts again
            // below.
            paintNow(box, timer);
            timer.restart();
            setBoxText(box, again, again);
            worst = std::max(worst, paintNow(box, timer));
        }
        std::printf("%f\n", worst);
        return 0;
    }
    if (metric == u"wrapahead") {
        // The idle work the box does for a text: its slices, one after the other, to the end.
        timer.restart();
        // Each round handles the pending events, among them the box's own slices of work, until
        // the box reports that it has none left.
        while (view->isWorkingInBackground()) {
            QCoreApplication::processEvents();
        }
        std::printf("%f\n", double(timer.nsecsElapsed()) / 1e6);
        return 0;
    }
    const int steps = args.value(5).toInt();
    double worst = 0;
    // Times one action from its input event to the finished paint and keeps the worst, so a single
    // slow step is not averaged away.
    const auto step = [&](auto&& action) {
        timer.restart();
        action();
        worst = std::max(worst, paintNow(box, timer));
    };
    if (metric == u"endnow") {
        // At once after the first paint: nothing done in idle time helps.
        step([&] { QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier); });
    } else if (metric == u"end") {
        // A user presses Ctrl+End after seeing the text, not within its first paint; both boxes
        // get that second of idle time for the layout work they do when idle.
        QTest::qWait(1000);
        // The timer restarts inside step, so the second of waiting is not part of the figure.
        step([&] { QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier); });
    } else {
        // Goes to the end and paints there untimed, so the steps below measure the typing or
        // scrolling and not the jump.
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        paintNow(box, timer);
        for (int i = 0; i < steps; ++i) {
            // Any metric other than "key" is taken as a wheel step here, so a new metric needs a
            // branch of its own above.
            if (metric == u"key") {
                step([&] { QTest::keyClick(box, Qt::Key_A); });
            } else {
                step([&] {
                    const QPoint at = box->viewport()->rect().center();
                    // An angle of 120 is one notch of a wheel, and positive means up: from the end
                    // of the text the other direction would have nothing to scroll.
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

// Ties a row to its child. The arguments, cap and counter names are copied into the closure,
// because the benchmark runs after the registering function has returned.
benchmark::internal::Benchmark* registerChild(const std::string& name, const QStringList& args,
                                              int cap, int repetitions,
                                              const std::vector<std::string>& extra = {})
{
    return registerTimed(
        name,
        [args, cap, extra](benchmark::State& state) { childBenchmark(state, args, cap, extra); },
        repetitions);
}

void registerPaintBenchmarks(int cap)
{
    for (double mb : {1.0, 10.0, 50.0}) {
        for (Shape shape : {Shape::OneLineWords, Shape::OneLineBase64, Shape::OneLineRealBase64,
                            Shape::LinesWords, Shape::LinesBase64}) {
            const std::string figure = "box: set to first paint, " + sizeName(mb) + " " +
                                       SampleTexts::shapeName(shape).toStdString();
            // The goal follows the size: 1 MB is held to the ratio alone, 10 MB also to 200 ms and
            // 50 MB to 1 s.
            TableReporter::describe(figure, mb >= 50   ? "<= 1 s, >= 10x"
                                            : mb >= 10 ? "<= 200 ms, >= 10x"
                                                       : ">= 10x");
            for (const bool ours : {true, false}) {
                // The shape travels as its enum number. Parent and child are the same executable,
                // so the number means the same on both sides.
                const QStringList args{u"paint"_s, ours ? u"ours"_s : u"baseline"_s,
                                       QString::number(megabytes(mb)), QString::number(int(shape))};
                // Three repetitions, but one in a smoke run and one for the baseline at 50 MB,
                // where a single run may already take up to the cap.
                registerChild(figure + (ours ? "/ours" : "/baseline"), args, cap,
                              smoke() || (!ours && mb >= 50) ? 1 : 3);
            }
        }
    }
}

void registerHardTextBenchmarks(int cap)
{
    // The smoke run only keeps these working: a thousandth of their size is enough.
    const int divisor = smoke() ? 1000 : 1;
    // Serves the parent for names and sizes; the child makes the list again with the same divisor
    // and builds only the text at its index.
    const QList<SampleTexts::HardText> texts = SampleTexts::hardTexts(divisor);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const std::string name = texts[i].name.toStdString();
        const std::string first = "box: set to first paint, " + name;
        const std::string repaint =
            "box: each repaint (worst of up to " + std::to_string(repaints) + "), " + name;
        const std::string memory =
            "box: peak memory above base, " + name + " (baseline: the text's UTF-16 size)";
        TableReporter::describe(first, "<= 50 ms");
        TableReporter::describe(repaint, "<= 50 ms");
        TableReporter::describe(memory, "<= 1.5 x baseline (ratio >= 0.67)");
        // Two bytes for each UTF-16 unit, in units of 1,048,576 bytes like statusMb: 10,485,760
        // units give 20.
        const double utf16Mb = double(texts[i].prefix.size() + texts[i].count) * 2 / 1048576.0;
        // The baseline of the memory row is computed here and not measured, so the ratio compares
        // our peak with the bare size of the text.
        TableReporter::setValue(memory, "baseline", utf16Mb, "MB", first);
        TableReporter::setValue(repaint, "ours", -1, "ms", first);
        for (const bool ours : {true, false}) {
            const std::string side = ours ? "ours" : "baseline";
            // The counter's name carries figure, side and unit, which makes it a table row of its
            // own. It has to stay first, since the child prints the worst repaint right after the
            // first paint.
            std::vector<std::string> extra{repaint + "|" + side + "|ms"};
            // Only our side names the memory counter. The baseline's child prints that figure as
            // well, but childBenchmark reads no further than the names it has.
            if (ours) {
                extra.push_back(memory + "|ours|MB");
            }
            // The arguments follow the order boxChild reads: side, index, divisor.
            registerChild(first + "/" + side,
                          {u"hard"_s, ours ? u"ours"_s : u"baseline"_s, QString::number(i),
                           QString::number(divisor)},
                          cap, ours && !smoke() ? 3 : 1, extra);
        }
    }
}

void registerLatencyBenchmarks(int cap)
{
    struct Latency {
        const char* metric;
        const char* name;
        // How many timed steps the child takes for "key" and "wheel"; "end" makes a single jump
        // whatever stands here.
        int steps;
        double mb;
        std::vector<Shape> shapes;
        const char* goal;
    };
    // The 10 MB rows use these shapes, with and without line breaks; the 50 MB row keeps to one
    // long line.
    const std::vector<Shape> three{Shape::OneLineWords, Shape::OneLineBase64, Shape::LinesWords};
    const std::vector<Shape> oneLine{Shape::OneLineWords, Shape::OneLineBase64,
                                     Shape::OneLineRealBase64};
    for (const Latency& latency :
         {Latency{"end", "Ctrl+End", 1, 10, three, "<= 50 ms"},
          Latency{"end", "Ctrl+End", 1, 50, oneLine, "<= 25 ms"},
          Latency{"key", "keystroke at the end", 10, 10, three, "<= 50 ms"},
          Latency{"wheel", "wheel step at the end", 10, 10, three, "<= 50 ms"}}) {
        for (Shape shape : latency.shapes) {
            // The size is part of the name, which keeps the two Ctrl+End rows apart for the shapes
            // they share.
            const std::string figure = std::string("box: ") + latency.name + " (worst), " +
                                       sizeName(latency.mb) + " " +
                                       SampleTexts::shapeName(shape).toStdString();
            TableReporter::describe(figure, latency.goal);
            for (const bool ours : {true, false}) {
                // The baseline takes at most 3 steps where our box takes 10, so a slow one has a
                // chance to finish within the cap.
                const QStringList args{
                    u"latency"_s,
                    ours ? u"ours"_s : u"baseline"_s,
                    QString::number(megabytes(latency.mb)),
                    QString::number(int(shape)),
                    QString::fromLatin1(latency.metric),
                    QString::number(ours ? latency.steps : std::min(latency.steps, 3))};
                // Twice the cap, because the child also has to set and paint the text, and for
                // "end" wait a second, before the step that is timed.
                registerChild(figure + (ours ? "/ours" : "/baseline"), args, cap * 2, 1);
            }
        }
    }
}

// Figures of our box alone, on texts of 50 and 256 Mi characters on one line.
void registerLongLineBenchmarks(int cap)
{
    // One row for our box alone. For "paints" the steps are the number of sets; "endnow" and
    // "wrapahead" do not read them.
    struct Row {
        const char* metric;
        const char* name;
        int steps;
        double mib;
        Shape shape;
        const char* goal;
    };
    for (const Row& row : {
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 50, Shape::OneLineWords,
                 "<= 25 ms"},
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 50, Shape::OneLineBase64,
                 "<= 25 ms"},
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 50,
                 Shape::OneLineRealBase64, "<= 25 ms"},
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 256, Shape::OneLineWords,
                 "<= 25 ms"},
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 256, Shape::OneLineBase64,
                 "<= 25 ms"},
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 50,
                 Shape::OneLineVariedWords, "<= 25 ms"},
             Row{"endnow", "Ctrl+End at once after the first paint", 1, 256,
                 Shape::OneLineVariedWords, "<= 25 ms"},
             Row{"paints", "set to first paint (worst of 5 sets)", 5, 256, Shape::OneLineWords,
                 "<= 50 ms"},
             Row{"paints", "set to first paint (worst of 5 sets)", 5, 256, Shape::OneLineBase64,
                 "<= 50 ms"},
             Row{"wrapahead", "wrap-ahead to the end in idle time (for scale)", 1, 50,
                 Shape::OneLineWords, ""},
             Row{"wrapahead", "wrap-ahead to the end in idle time (for scale)", 1, 50,
                 Shape::OneLineBase64, ""},
         }) {
        // Counts in 1,048,576 characters and not in the decimal millions of megabytes(): 50 gives
        // 52,428,800, or 524,288 in a smoke run.
        const qsizetype characters = qsizetype(row.mib * 1048576 / (smoke() ? 100 : 1));
        // A smoke run names the exact count, since a hundredth of these sizes is no round number
        // of Mi.
        const std::string size = smoke() ? std::to_string(characters) + " characters"
                                         : std::to_string(int(row.mib)) + " Mi characters";
        const std::string figure = std::string("box: ") + row.name + ", " + size + " " +
                                   SampleTexts::shapeName(row.shape).toStdString();
        // The wrap-ahead rows pass an empty goal: they are there for scale and are held to
        // nothing.
        TableReporter::describe(figure, row.goal);
        const QStringList args{u"latency"_s,
                               u"ours"_s,
                               QString::number(characters),
                               QString::number(int(row.shape)),
                               QString::fromLatin1(row.metric),
                               QString::number(row.steps)};
        // There is no "/baseline" beside it, and for "paints" and "wrapahead" there cannot be one,
        // as the child calls FastTextView's own methods for them.
        registerChild(figure + "/ours", args, cap * 2, smoke() ? 1 : 3);
    }
}

} // namespace

// Takes the arguments as they were registered, without the --child that runChild puts in front.
// Anything but "hard" goes to latencyChild, which tells "paint" from "latency" itself.
int boxChild(const QStringList& args)
{
    if (args.value(0) == u"hard") {
        return hardTextChild(args.value(1) == u"ours", args.value(2).toInt(),
                             args.value(3).toInt());
    }
    return latencyChild(args);
}

void registerBoxBenchmarks()
{
    // Milliseconds for one child run, start-up and building the text included: 20 seconds, or 2 in
    // a smoke run. The latency and long-line rows double it.
    const int cap = smoke() ? 2000 : 20000;
    registerPaintBenchmarks(cap);
    registerHardTextBenchmarks(cap);
    registerLatencyBenchmarks(cap);
    registerLongLineBenchmarks(cap);
}

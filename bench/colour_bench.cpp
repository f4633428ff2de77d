// The box coloured as XML beside the same box plain: every repaint of the texts the box's own
// benchmarks show, and keystrokes in a 50 MB request; and the first match of a search shown in
// a 256 MiB line beside std::boyer_moore_horspool_searcher finding it in the same text.

#include "colour_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <textview/fast_text_view.h>
#include <textview/find_bar.h>
#include <textview/line_view.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace Bench;
using SampleTexts::Shape;

namespace {

FastTextView* makeView(bool coloured)
{
    auto* view = new FastTextView;
    view->setFixedSize(785, 169); // the XML response box
    view->setXmlColouring(coloured);
    view->show();
    (void)QTest::qWaitForWindowExposed(view);
    view->setFocus();
    return view;
}

double paintNow(FastTextView* view, QElapsedTimer& timer)
{
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Idle time for the box's own work after a set text: the colouring's scan to its end, the
// wrapping of its last line; both boxes get the same.
void settle(FastTextView* view)
{
    // The smoke run only keeps the row working.
    QTest::qWait(smoke() ? 20 : 500);
    QElapsedTimer waited;
    waited.start();
    while (view->isXmlColoured() && !view->colouring().isComplete() && waited.elapsed() < 20000) {
        QTest::qWait(20);
    }
}

constexpr int repaints = 5;

QString textOf(const QStringList& args)
{
    if (args.value(2) == u"hard") {
        return SampleTexts::hardTexts(args.value(4).toInt()).value(args.value(3).toInt()).build();
    }
    return SampleTexts::text(args.value(3).toLongLong(), Shape(args.value(4).toInt()));
}

// The worst of a few repaints at the start of the text and as many at its end, the coloured box
// and the plain one in turn in one process (sharing the text), so that the machine's load
// weighs on both alike.
int repaintChild(const QStringList& args)
{
    limitMemory();
    FastTextView* coloured = makeView(true);
    FastTextView* plain = makeView(false);
    const QString text = textOf(args);
    coloured->setText(text);
    plain->setText(text);
    settle(coloured);
    settle(plain);
    double worst[2] = {0, 0};
    QElapsedTimer timer;
    for (const bool atEnd : {false, true}) {
        if (atEnd) {
            for (FastTextView* view : {coloured, plain}) {
                QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
                settle(view);
            }
        }
        // A repaint of each first, unmeasured; then in turn, each first every other round.
        for (FastTextView* view : {coloured, plain}) {
            timer.start();
            paintNow(view, timer);
        }
        for (int i = 0; i < 2 * repaints; ++i) {
            const int side = (i + i / 2) % 2;
            timer.start();
            worst[side] = std::max(worst[side], paintNow(side == 0 ? coloured : plain, timer));
        }
    }
    std::printf("%f %f\n", worst[0], worst[1]);
    return 0;
}

// Keystrokes in the middle of a request of XML lines, each to its paint.
int typingChild(const QStringList& args)
{
    limitMemory();
    FastTextView* view = makeView(args.value(1) == u"ours");
    view->setText(SampleTexts::text(args.value(2).toLongLong(), Shape::LinesWords));
    settle(view);
    const qsizetype middle = view->text().size() / 2;
    view->setSelection(middle, middle);
    QElapsedTimer timer;
    timer.start();
    paintNow(view, timer);
    double worst = 0;
    for (int i = 0; i < 10; ++i) {
        timer.restart();
        QTest::keyClick(view, i % 3 == 0 ? Qt::Key_Less : Qt::Key_A);
        worst = std::max(worst, paintNow(view, timer));
    }
    std::printf("%f\n", worst);
    return 0;
}

// The worst keystroke of typing "zebra" into the find bar, to the match selected and painted;
// the text's only z is in its last word. Then the standard searcher over the same units.
int findChild(const QStringList& args)
{
    limitMemory();
    FastTextView* view = makeView(false);
    QString text = SampleTexts::text(args.value(1).toLongLong(), Shape::OneLineWords);
    text.replace(text.size() - 6, 5, u"Zebra"_s);
    view->setText(text);
    text.clear();
    FindBar::attach(view, std::make_shared<FindBar::LatestSearch>());
    QTest::qWait(1000); // a user reads the text before looking for something in it
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    LineView* box = FindBar::of(view)->findBox();
    QElapsedTimer timer;
    double worst = 0;
    for (const QChar c : u"zebra"_s) {
        timer.start();
        QTest::keyClicks(box, QString(c));
        worst = std::max(worst, paintNow(view, timer));
    }
    if (view->selectedText() != u"Zebra"_s) {
        std::fprintf(stderr, "the match was not selected\n");
        return 1;
    }
    const std::u16string needle = u"zebra";
    const auto* begin = reinterpret_cast<const char16_t*>(view->text().utf16());
    const auto* end = begin + view->text().size();
    const auto fold = [](char16_t c) { return TextSearch::fold(c); };
    timer.restart();
    const auto found = std::boyer_moore_horspool_searcher(
        needle.begin(), needle.end(), [fold](char16_t c) { return std::hash<char16_t>()(fold(c)); },
        [fold](char16_t a, char16_t b) { return fold(a) == fold(b); })(begin, end);
    const double baseline = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%f %f\n", worst, found.first == end ? -1.0 : baseline);
    return 0;
}

void registerChildRow(const std::string& figure, const QStringList& args, int cap,
                      const std::vector<std::string>& extra = {})
{
    registerTimed(
        figure,
        [args, cap, extra](benchmark::State& state) { childBenchmark(state, args, cap, extra); },
        smoke() ? 1 : 3);
}

void registerRepaints(int cap)
{
    struct Text {
        std::string name;
        QStringList args; // after "colour-repaint" and the side
    };
    std::vector<Text> texts;
    for (double mb : {1.0, 10.0, 50.0}) {
        for (Shape shape : {Shape::OneLineWords, Shape::OneLineBase64, Shape::OneLineRealBase64,
                            Shape::LinesWords, Shape::LinesBase64}) {
            texts.push_back(
                {sizeName(mb) + " " + SampleTexts::shapeName(shape).toStdString(),
                 {u"text"_s, QString::number(megabytes(mb)), QString::number(int(shape))}});
        }
    }
    const int divisor = smoke() ? 1000 : 1;
    const QList<SampleTexts::HardText> hard = SampleTexts::hardTexts(divisor);
    for (qsizetype i = 0; i < hard.size(); ++i) {
        texts.push_back({hard[i].name.toStdString(),
                         {u"hard"_s, QString::number(i), QString::number(divisor)}});
    }
    for (const Text& text : texts) {
        const std::string figure =
            "box coloured: each repaint at the start and the end (worst of " +
            std::to_string(2 * repaints) + "), " + text.name +
            " (baseline: the box plain, repainted in turn with it)";
        TableReporter::describe(figure, "<= 50 ms, <= 1.2 x baseline (ratio >= 0.83)");
        registerChildRow(figure + "/ours", QStringList{u"colour-repaint"_s, u"both"_s} + text.args,
                         cap, {figure + "|baseline|ms"});
    }
}

} // namespace

int colourChild(const QStringList& args)
{
    const QString mode = args.value(0);
    if (mode == u"colour-typing") {
        return typingChild(args);
    }
    if (mode == u"find-first") {
        return findChild(args);
    }
    return repaintChild(args);
}

void registerColourBenchmarks()
{
    const int cap = smoke() ? 4000 : 60000;
    registerRepaints(cap);
    const std::string typing = "box coloured: keystroke in the middle (worst of 10), " +
                               sizeName(50) + " request of XML lines (baseline: the box plain)";
    TableReporter::describe(typing, "<= 50 ms, <= 1.2 x baseline (ratio >= 0.83)");
    for (const bool ours : {true, false}) {
        registerChildRow(
            typing + (ours ? "/ours" : "/baseline"),
            {u"colour-typing"_s, ours ? u"ours"_s : u"plain"_s, QString::number(megabytes(50))},
            cap);
    }
    const qsizetype units = (qsizetype(128) << 20) / (smoke() ? 100 : 1);
    const std::string find =
        "find bar: a keystroke of \"zebra\" to its match shown (worst), " +
        std::string(smoke() ? "2.6 MiB (1.3 Mi characters)" : "256 MiB (128 Mi characters)") +
        " one line, the match its last word (baseline: "
        "std::boyer_moore_horspool_searcher finding it, case ignored)";
    TableReporter::describe(find, "<= 50 ms");
    registerChildRow(find + "/ours", {u"find-first"_s, QString::number(units)}, cap,
                     {find + "|baseline|ms"});
}

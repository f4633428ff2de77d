// A one-line box of the main window (its place and size) holding a long value: each key, with
// the repaint it causes, beside the same keys in the box with a short text; and the CPU time the
// box takes while it idles afterwards.

#include "line_box_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <textview/line_view.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

constexpr qsizetype mebiCharacters256 = qsizetype(256) * 1024 * 1024;

const std::string keysFigure =
    "line box: each key with its repaint (worst), 256 Mi characters one line";
const std::string idleFigure =
    "line box: CPU while idle for 2 s after the keys, 256 Mi characters one line";

} // namespace

int lineBoxChild(const QStringList& args)
{
    limitMemory();
    const qsizetype characters = args.value(1).toLongLong();
    LineView box;
    box.setFixedSize(785, 25); // Input Values
    box.show();
    (void)QTest::qWaitForWindowExposed(&box);
    box.setFocus();
    box.setText(SampleTexts::text(characters, SampleTexts::Shape::OneLineRealBase64));
    // A user types into the box after seeing it, not within its first paint.
    QTest::qWait(1000);
    QElapsedTimer timer;
    double worst = 0;
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        timer.start();
        QTest::keyClick(&box, key, modifiers);
        box.viewport()->repaint();
        QCoreApplication::processEvents();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    };
    press(Qt::Key_End);
    press(Qt::Key_A);
    press(Qt::Key_Left);
    press(Qt::Key_Right);
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Backspace);
    press(Qt::Key_Left, Qt::ControlModifier);
    press(Qt::Key_Home);
    press(Qt::Key_Right, Qt::ControlModifier);
    press(Qt::Key_End);
    press(Qt::Key_Return); // left to the window
    const std::clock_t before = std::clock();
    QTest::qWait(2000);
    const double idle = double(std::clock() - before) / CLOCKS_PER_SEC / 2 * 100;
    std::printf("%f %f\n", worst, idle);
    return 0;
}

void registerLineBoxBenchmarks()
{
    TableReporter::describe(keysFigure, "<= 50 ms");
    TableReporter::describe(idleFigure, "about 0 % (ours)");
    for (const bool big : {true, false}) {
        const std::string side = big ? "ours" : "baseline";
        const qsizetype characters =
            big ? (smoke() ? mebiCharacters256 / 100 : mebiCharacters256) : 60;
        registerTimed(
            keysFigure + "/" + side,
            [characters, side](benchmark::State& state) {
                childBenchmark(state, {u"line-keys"_s, QString::number(characters)}, 120000,
                               {idleFigure + "|" + side + "|%"});
            },
            1);
    }
}

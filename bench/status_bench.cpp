// What the status label's "Receiving · 37.5 MB" costs a press of a large response: the same
// warm press of the same window with the label's updates switched off is the baseline.

#include "status_bench.h"

#include "bench_support.h"
#include "sample_texts.h"
#include "table_reporter.h"

#include <main_window/frm_main.h>
#include <main_window/status_label.h>

#include <chrono>
#include <memory>

using namespace Bench;

void registerStatusBenchmarks()
{
    const double mb = 200;
    const std::string figure = "press: warm, whole, " + sizeName(mb) +
                               " response, the status counting the bytes (baseline: the same "
                               "press, the status not updated)";
    TableReporter::describe(figure, "<= 1.02 x baseline (ratio >= 0.98)");
    // Made on first use: 200 MB is not built for a run that leaves these rows out.
    const auto service = [mb] {
        static const auto made =
            std::make_shared<Service>(SampleTexts::soapResponse(megabytes(mb)).toUtf8());
        return made;
    };
    for (const bool ours : {true, false}) {
        registerTimed(
            figure + (ours ? "/ours" : "/baseline"),
            [service, ours](benchmark::State& state) {
                const std::shared_ptr<Service> server = service();
                frmMain window;
                if (!ours) {
                    // The label hears of presses from the window's signals alone.
                    QObject::disconnect(&window, nullptr, window.findChild<StatusLabel*>(),
                                        nullptr);
                }
                showFilledIn(window, server->url());
                press(window);
                for (auto _ : state) {
                    const auto start = std::chrono::steady_clock::now();
                    press(window);
                    state.SetIterationTime(
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count());
                }
                if (!pressGaveResult(window)) {
                    state.SkipWithError("the press did not give the expected result");
                }
            },
            smoke() ? 1 : 7);
    }
}

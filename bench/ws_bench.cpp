// The program's figures beside their baselines, measured in one run. Heavy measurements run in
// a child process each (this program started again with --child), so that one's memory does not
// weigh on the next and a baseline that would take minutes can be stopped at its cap.

#include "box_bench.h"
#include "colour_bench.h"
#include "line_box_bench.h"
#include "press_bench.h"
#include "request_bench.h"
#include "scan_bench.h"
#include "startup_bench.h"
#include "status_bench.h"
#include "table_reporter.h"
#include "window_press_bench.h"
#include "wsdl_bench.h"
#include "wsdl_freeze_bench.h"
#include "wsdl_window_bench.h"

#include <QApplication>

#include <app/allocator_policy.h>
#include <benchmark/benchmark.h>
#include <cstdio>

int main(int argc, char* argv[])
{
    // As the program does at its start, so that the press is measured as it runs there.
    applyAllocatorPolicy();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc > 2 && qstrcmp(argv[1], "--service") == 0) {
        QCoreApplication application(argc, argv);
        return serviceProcess(QByteArray(argv[2]).toLongLong());
    }
    if (argc > 2 && qstrcmp(argv[1], "--wsdl-service") == 0) {
        QCoreApplication application(argc, argv);
        return wsdlServiceProcess(QByteArray(argv[2]).toInt());
    }
    QApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        const QStringList args = QCoreApplication::arguments().mid(2);
        const QString mode = args.value(0);
        if (mode == u"window-presses") {
            return windowPressChild(args.value(1).toLongLong(), args.value(2).toInt());
        }
        if (mode == u"wsdl-window") {
            return wsdlWindowChild(args.value(1).toInt(), args.value(2).toInt());
        }
        if (mode == u"first-press" || mode.startsWith(u"press-memory")) {
            return pressChild(args);
        }
        if (mode.startsWith(u"colour-") || mode == u"find-first") {
            return colourChild(args);
        }
        if (mode == u"line-keys") {
            return lineBoxChild(args);
        }
        return boxChild(args);
    }
    registerStartUpBenchmarks();
    registerExtractionBenchmarks();
    registerRequestBenchmarks();
    registerPressBenchmarks();
    registerWindowPressBenchmarks();
    registerBoxBenchmarks();
    registerLineBoxBenchmarks();
    registerScanBenchmarks();
    registerColourBenchmarks();
    registerStatusBenchmarks();
    registerWsdlBenchmarks();
    registerWsdlFreezeBenchmarks();
    registerWsdlWindowBenchmarks();
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

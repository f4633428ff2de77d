#include "table_reporter.h"

#include <QDate>
#include <QFile>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

std::map<std::string, std::string>& goals()
{
    static std::map<std::string, std::string> table;
    return table;
}

std::string format(double value, const std::string& unit)
{
    char text[64];
    if (value >= 100) {
        std::snprintf(text, sizeof text, "%.0f %s", value, unit.c_str());
    } else if (value >= 10) {
        std::snprintf(text, sizeof text, "%.1f %s", value, unit.c_str());
    } else {
        std::snprintf(text, sizeof text, "%.2f %s", value, unit.c_str());
    }
    return text;
}

} // namespace

void TableReporter::describe(const std::string& figure, const std::string& goal)
{
    goals()[figure] = goal;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool single = run.repetitions <= 1 && run.run_type == Run::RT_Iteration;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!(single || median) || run.error_occurred) {
            continue;
        }
        const std::string& name = run.run_name.function_name;
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string figure = name.substr(0, slash);
        const std::string side = name.substr(slash + 1);
        if (m_rows.find(figure) == m_rows.end()) {
            m_order.push_back(figure);
        }
        Side& into = side == "baseline" ? m_rows[figure].baseline : m_rows[figure].ours;
        const auto counter = run.counters.find("MB");
        if (counter != run.counters.end()) {
            into.value = counter->second.value;
            into.unit = "MB";
        } else {
            into.value =
                run.GetAdjustedRealTime() / (run.time_unit == benchmark::kMillisecond   ? 1.0
                                             : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                        : 1e6);
            into.unit = "ms";
        }
        into.capped = run.report_label.find("capped") != std::string::npos;
    }
}

void TableReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::string table;
    table += "Measured " + QDate::currentDate().toString(Qt::ISODate).toStdString() + " on " +
             std::to_string(QThread::idealThreadCount()) +
             " cores, offscreen platform. Ratio: baseline / ours.\n\n";
    table += "| Figure | Ours | Baseline | Ratio | Goal |\n|---|---|---|---|---|\n";
    for (const std::string& figure : m_order) {
        const Row& row = m_rows[figure];
        const std::string ours = row.ours.value < 0 ? "-" : format(row.ours.value, row.ours.unit);
        std::string baseline = "-";
        std::string ratio = "-";
        if (row.baseline.value >= 0) {
            baseline = (row.baseline.capped ? "> " : "") +
                       format(row.baseline.value, row.baseline.unit) +
                       (row.baseline.capped ? " (capped)" : "");
            if (row.ours.value > 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%s%.2f", row.baseline.capped ? "> " : "",
                              row.baseline.value / row.ours.value);
                ratio = text;
            }
        }
        const auto goal = goals().find(figure);
        table += "| " + figure + " | " + ours + " | " + baseline + " | " + ratio + " | " +
                 (goal == goals().end() ? std::string() : goal->second) + " |\n";
    }
    std::fputs("\n", stdout);
    std::fputs(table.c_str(), stdout);
    std::fflush(stdout);
    QFile file(u"benchmark-table.md"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(table.c_str());
    }
}

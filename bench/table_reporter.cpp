/*
 * Collects benchmark results into a table of ours beside baseline, printed after the usual console
 * output and saved as a file. Registration code describes figures and goals in function-local
 * tables that exist apart from any reporter object. While benchmarks run, each result is sorted
 * into a row by its name, "<figure>/<side>", or by the name of a counter. Values handed in from
 * elsewhere wait until the end, when the rows are known, and are then merged before the table is
 * written.
 */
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

// A value that was not measured by a benchmark of this run. It is shown only if the figure named
// in `with` has a row.
struct Known {
    std::string figure;
    std::string side;
    double value;
    std::string unit;
    std::string with;
};

// The table's rows in the order the benchmarks described them, each shown even when nothing
// measured it (a case that failed or hit its cap on the other side).
std::vector<std::string>& describedOrder()
{
    static std::vector<std::string> order;
    return order;
}

std::vector<Known>& knownValues()
{
    static std::vector<Known> values;
    return values;
}

// Keeps about three digits: 123.4 becomes "123 ms", 12.34 "12.3 ms" and 1.234 "1.23 ms".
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

// Describing a figure again replaces its goal but keeps its place. The look-up must come before
// the assignment, which creates the entry.
void TableReporter::describe(const std::string& figure, const std::string& goal)
{
    if (goals().find(figure) == goals().end()) {
        describedOrder().push_back(figure);
    }
    goals()[figure] = goal;
}

void TableReporter::setValue(const std::string& figure, const std::string& side, double value,
                             const std::string& unit, const std::string& with)
{
    knownValues().push_back({figure, side, value, unit, with});
}

// Makes the row on first use; m_order must be filled first, since m_rows[figure] creates the
// entry. Any side name other than "baseline" counts as ours. ReportRuns holds on to the returned
// reference while it adds further rows, so m_rows must be a container whose references survive an
// insertion.
TableReporter::Side& TableReporter::side(const std::string& figure, const std::string& side)
{
    if (m_rows.find(figure) == m_rows.end()) {
        m_order.push_back(figure);
    }
    return side == "baseline" ? m_rows[figure].baseline : m_rows[figure].ours;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions only the median is used, not the mean or the deviation; without them,
        // the single run. A failed run is let through too, so that its message reaches the table.
        const bool single = run.repetitions <= 1 && run.run_type == Run::RT_Iteration;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!(single || median || run.error_occurred)) {
            continue;
        }
        // The bare name, without the parts such as "/iterations:1" that the library adds to the
        // displayed one.
        const std::string& name = run.run_name.function_name;
        // The last slash, so a figure may itself contain slashes: "a/b/ours" is the side "ours" of
        // "a/b".
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string figure = name.substr(0, slash);
        Side& into = side(figure, name.substr(slash + 1));
        // Each counter of the form "<figure>|<side>|<unit>" makes its row, even when the run
        // measured nothing.
        for (const auto& [counterName, value] : run.counters) {
            const size_t first = counterName.find('|');
            const size_t second = counterName.rfind('|');
            // Skips names with no bar, such as "MB", and with a single one.
            if (first == std::string::npos || first == second) {
                continue;
            }
            Side& other = side(counterName.substr(0, first),
                               counterName.substr(first + 1, second - first - 1));
            if (value.value >= 0) {
                const std::string unit = counterName.substr(second + 1);
                // "ms capped" is split into the unit "ms" and the capped mark. Without the suffix
                // `cut` is npos, and substr keeps the whole unit.
                const size_t cut = unit.find(" capped");
                other.value = value.value;
                other.unit = unit.substr(0, cut);
                other.capped = cut != std::string::npos;
            }
        }
        // Comes after the counters, so that a failed run still makes their rows.
        if (run.error_occurred) {
            into.error = run.error_message;
            continue;
        }
        const bool capped = run.report_label.find("capped") != std::string::npos;
        const auto counter = run.counters.find("MB");
        if (counter != run.counters.end()) {
            into.value = counter->second.value;
            into.unit = "MB";
        } else {
            // Brings the time to milliseconds: 1,500 microseconds / 1e3 = 1.5. The last divisor is
            // the one for nanoseconds.
            into.value =
                run.GetAdjustedRealTime() / (run.time_unit == benchmark::kMillisecond   ? 1.0
                                             : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                        : 1e6);
            into.unit = "ms";
        }
        into.capped = capped;
    }
}

void TableReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const Known& known : knownValues()) {
        // Has to wait until all runs are in. A negative value still makes the row, but leaves that
        // side as it was.
        if (m_rows.find(known.with) != m_rows.end()) {
            Side& into = side(known.figure, known.side);
            if (known.value >= 0) {
                into.value = known.value;
                into.unit = known.unit;
            }
        }
    }
    // Described rows first, in their order; rows of figures not described after them.
    std::vector<std::string> order;
    for (const std::string& figure : describedOrder()) {
        // A described figure without a row, for example one filtered out of the run, is left out
        // of the table.
        if (m_rows.find(figure) != m_rows.end()) {
            order.push_back(figure);
        }
    }
    for (const std::string& figure : m_order) {
        // m_order holds the described figures as well; they are already in the list and must not
        // appear twice.
        if (goals().find(figure) == goals().end()) {
            order.push_back(figure);
        }
    }
    std::string table;
    table += "Measured " + QDate::currentDate().toString(Qt::ISODate).toStdString() + " on " +
             std::to_string(QThread::idealThreadCount()) +
             " cores, offscreen platform. Ratio: baseline / ours.\n\n";
    table += "| Figure | Ours | Baseline | Ratio | Goal |\n|---|---|---|---|---|\n";
    // An error takes precedence over a value, and a value below 0 means that nothing was measured.
    // A capped 20000 ms reads "> 20000 ms (capped)".
    const auto shown = [](const Side& side) {
        if (!side.error.empty()) {
            return side.error;
        }
        if (side.value < 0) {
            return std::string("-");
        }
        return (side.capped ? "> " : "") + format(side.value, side.unit) +
               (side.capped ? " (capped)" : "");
    };
    for (const std::string& figure : order) {
        const Row& row = m_rows[figure];
        std::string ratio = "-";
        // A capped baseline still gives a lower bound: 20000 ms against 40 ms shows as "> 500.00".
        // If ours is capped the ratio would have no such meaning, so it stays "-". Ours must also
        // be above 0, as it is the divisor.
        if (row.baseline.value >= 0 && row.ours.value > 0 && row.ours.error.empty() &&
            row.baseline.error.empty() && !row.ours.capped) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%.2f", row.baseline.capped ? "> " : "",
                          row.baseline.value / row.ours.value);
            ratio = text;
        }
        const auto goal = goals().find(figure);
        table += "| " + figure + " | " + shown(row.ours) + " | " + shown(row.baseline) + " | " +
                 ratio + " | " + (goal == goals().end() ? std::string() : goal->second) + " |\n";
    }
    std::fputs("\n", stdout);
    std::fputs(table.c_str(), stdout);
    std::fflush(stdout);
    // Written to the current directory, replacing the table of the run before. If the file cannot
    // be opened, the table is still on the console.
    QFile file(u"benchmark-table.md"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(table.c_str());
    }
}

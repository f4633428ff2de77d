#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Prints what Google Benchmark prints, then one table that sets each of the program's figures
// beside its baseline measured in the same run. Benchmarks are named "<figure>/ours" and
// "<figure>/baseline"; a figure is the median of the repetitions, in milliseconds, or the
// counter "MB" where one is set. A label "capped" marks a baseline stopped at its time limit;
// a benchmark that ended with an error shows the error. A counter named
// "<figure>|<ours or baseline>|<unit>" is a figure of its own, measured by the same run; with
// "<unit> capped" its value is how much of the cap was left when the cap stopped it.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // goal: what the figure must reach, shown in the table.
    static void describe(const std::string& figure, const std::string& goal);
    // A figure known without measuring it (a floor worked out from the sizes), or with value -1
    // a row measured beside another: shown whenever the row `with` is in the table.
    static void setValue(const std::string& figure, const std::string& side, double value,
                         const std::string& unit, const std::string& with);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Side {
        double value = -1;
        bool capped = false;
        std::string unit;
        std::string error;
    };
    struct Row {
        Side ours;
        Side baseline;
    };
    Side& side(const std::string& figure, const std::string& side);

    std::vector<std::string> m_order;
    std::map<std::string, Row> m_rows;
};

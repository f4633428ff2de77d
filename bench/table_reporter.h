#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Prints what Google Benchmark prints, then one table that sets each of the program's figures
// beside its baseline measured in the same run. Benchmarks are named "<figure>/ours" and
// "<figure>/baseline"; a figure is the median of the repetitions, in milliseconds, or the
// counter "MB" where one is set. A label "capped" marks a baseline stopped at its time limit.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // goal: what the figure must reach, shown in the table.
    static void describe(const std::string& figure, const std::string& goal);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Side {
        double value = -1;
        bool capped = false;
        std::string unit;
    };
    struct Row {
        Side ours;
        Side baseline;
    };
    std::vector<std::string> m_order;
    std::map<std::string, Row> m_rows;
};

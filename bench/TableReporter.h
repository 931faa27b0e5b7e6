#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Timing.h"
#include "bench/Verdict.h"

namespace zunk::bench {

// Prints what the console reporter prints, then one table of every comparison: medians and
// 95th percentiles of both sides, the ratio with its confidence interval, the pairs it rests
// on, and the verdict (see Judge). Its rows are also what tells each benchmark's Rounds when to
// stop. A comparison whose benchmark failed, or did not run although the run was not limited to
// some benchmarks on purpose (`partial`), is a failure.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter(std::vector<Comparison> comparisons, bool partial);

    // Prints the runs and keeps the first error of each benchmark.
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the table.
    void Finalize() override;

    // 0 when no target was clearly missed and every row was measured; 1 on a clear miss; 2 when
    // some row could not be measured (and none clearly missed).
    int ExitStatus() const { return m_exitStatus; }

private:
    std::vector<Comparison> m_comparisons;
    bool m_partial;
    std::map<std::string, std::string> m_errors;
    int m_exitStatus = 2;
};

} // namespace zunk::bench

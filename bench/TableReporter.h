#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Timing.h"

namespace zunk::bench {

// One line of the closing table: one side of a benchmark beside its floor (or a peer program)
// and its targets. Sides measured in the same benchmark are paired sample by sample, and the
// ratio is the median of the per-pair ratios; sides of different benchmarks compare medians.
struct Comparison {
    enum class Quantity { Time, Memory };

    std::string figure;         // what is measured, as printed
    std::string benchmark;      // the benchmark that measures it
    std::string side = kFigure; // its samples within that benchmark
    std::string floorLabel;     // what it is compared with, as printed
    std::string floorBenchmark; // empty: the same benchmark
    std::string floorSide = kFloor;
    Quantity quantity = Quantity::Time;
    std::optional<double> maxRatio; // median ratio figure / floor must not exceed this
    std::optional<double> below;    // the figure's median must stay under this (seconds or bytes)
};

// Prints what the console reporter prints, then one table of every comparison: medians and
// 95th percentiles of both sides, the ratio with its 5th-95th percentile spread, and the
// verdict. A comparison whose benchmark failed counts as a missed target, and so does one that
// did not run, unless the run was limited to some benchmarks on purpose (`partial`).
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter(std::vector<Comparison> comparisons, bool partial);

    // Prints the runs and keeps the first error of each benchmark.
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the table.
    void Finalize() override;

    // True when every target of every comparison was met.
    bool AllTargetsMet() const { return m_allMet; }

private:
    std::vector<Comparison> m_comparisons;
    bool m_partial;
    std::map<std::string, std::string> m_errors;
    bool m_allMet = false;
};

} // namespace zunk::bench

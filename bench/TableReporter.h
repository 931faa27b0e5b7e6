#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace zunk::bench {

// One line of the closing table: a figure beside its floor (or its peer program) and its targets.
struct Comparison {
    enum class Quantity { Time, Memory };

    std::string figure;          // what is measured, as printed
    std::string benchmark;       // the benchmark that measures it
    std::string floorLabel;      // what it is compared with, as printed
    std::string floorBenchmark;  // the benchmark that measures that
    Quantity quantity = Quantity::Time;
    std::optional<double> maxRatio;  // figure / floor must not exceed this
    std::optional<double> below;     // the figure itself must stay under this (seconds or bytes)
};

// Prints what the console reporter prints, then one table of every comparison with its ratio
// and targets. A comparison whose benchmark failed counts as a missed target, and so does one
// that did not run, unless the run was limited to some benchmarks on purpose (`partial`).
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Judges the given comparisons; `partial` when only some benchmarks were asked for.
    TableReporter(std::vector<Comparison> comparisons, bool partial);

    // Prints the runs and keeps their aggregates for the table.
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the table.
    void Finalize() override;

    // True when every target of every comparison was met.
    bool AllTargetsMet() const { return m_allMet; }

private:
    struct Figure {
        std::optional<double> value;
        std::string error;
    };
    Figure Lookup(const std::string& benchmark, Comparison::Quantity quantity) const;

    std::vector<Comparison> m_comparisons;
    bool m_partial;
    // Per benchmark name: its aggregates by name ("median", "max", ...), and its first error.
    std::map<std::string, std::map<std::string, Run>> m_aggregates;
    std::map<std::string, std::string> m_errors;
    bool m_allMet = false;
};

} // namespace zunk::bench

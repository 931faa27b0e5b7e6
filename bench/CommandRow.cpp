#include "bench/CommandRow.h"

#include <chrono>

#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include "bench/Process.h"
#include "bench/Samples.h"

namespace zunk::bench {

namespace {

// Seconds from the spawn to the exit; nothing when it fails, runs over 60 s or exits otherwise.
std::optional<double> RunToEnd(const std::vector<std::string>& argv, const CommandRow& row, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    Process process(argv, row.env);
    if (!process.Error().empty()) {
        error = process.Error();
        return std::nullopt;
    }
    if (!process.WaitForExit(60.0)) {
        error = argv[0] + " ran for over 60 s";
        return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int status = process.ExitStatus();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != row.expectedExit) {
        error = argv[0] + " did not exit with " + std::to_string(row.expectedExit);
        return std::nullopt;
    }
    return seconds;
}

} // namespace

Comparison AddCommandRow(const CommandRow& row)
{
    benchmark::RegisterBenchmark(row.name.c_str(),
                                 [row](benchmark::State& state) {
                                     std::vector<double> figures;
                                     std::vector<double> floors;
                                     bool figureFirst = true;
                                     for (auto _ : state) {
                                         std::string error;
                                         std::optional<double> a;
                                         std::optional<double> b;
                                         if (figureFirst) {
                                             a = RunToEnd(row.argv, row, error);
                                             b = a ? RunToEnd(row.floorArgv, row, error) : std::nullopt;
                                         } else {
                                             b = RunToEnd(row.floorArgv, row, error);
                                             a = b ? RunToEnd(row.argv, row, error) : std::nullopt;
                                         }
                                         if (!a || !b) {
                                             state.SkipWithError(error.c_str());
                                             return;
                                         }
                                         figureFirst = !figureFirst;
                                         state.SetIterationTime(*a + *b);
                                         figures.push_back(*a);
                                         floors.push_back(*b);
                                     }
                                     Samples::Record(row.name, kFigure, std::move(figures));
                                     Samples::Record(row.name, kFloor, std::move(floors));
                                 })
        ->UseManualTime()
        ->Iterations(row.rounds)
        ->Unit(benchmark::kMillisecond);
    Comparison comparison;
    comparison.figure = row.figure;
    comparison.benchmark = row.name;
    comparison.floorLabel = row.floorLabel;
    comparison.maxRatio = row.maxRatio;
    return comparison;
}

} // namespace zunk::bench

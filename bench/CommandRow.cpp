/*
 * Times whole commands against floor programs, from spawn to exit, and registers each such row
 * with Google Benchmark. AddCommandRow keeps a copy of the row in a list shared with
 * CheckCommandRows, and hands another copy to the benchmark's lambda, which runs the sides round
 * by round and records their seconds. The Comparison it returns carries the row's name, which ties
 * the table line to those samples. CheckCommandRows runs the same commands once through the same
 * timing path, so it covers only the rows added before it is called.
 */
#include "bench/CommandRow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include "bench/Process.h"
#include "bench/Rounds.h"

namespace zunk::bench {

namespace {

// Every side of a row shares its environment and expected exit status, so a floor or extra program
// must exit with the same status as the command measured.
std::optional<double> RunToEnd(const std::vector<std::string>& argv, const CommandRow& row, std::string& error)
{
    return TimeToEnd(argv, row.env, row.expectedExit, error);
}

// A function-local static is built on first use, so rows can be added without depending on the
// order in which other statics are initialised.
std::vector<CommandRow>& AddedRows()
{
    static std::vector<CommandRow> rows;
    return rows;
}

} // namespace

std::optional<double> TimeToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                int expectedExit, std::string& error)
{
    // The clock starts before Process is constructed, so the cost of spawning counts.
    const auto start = std::chrono::steady_clock::now();
    Process process(argv, env);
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
    // WEXITSTATUS means something only after a normal exit, so a process ended by a signal fails
    // on the first test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedExit) {
        error = argv[0] + " did not exit with " + std::to_string(expectedExit);
        return std::nullopt;
    }
    return seconds;
}

CommandRow Row(std::string figure, std::string name, std::vector<std::string> argv, std::string floorLabel,
               std::vector<std::string> floorArgv, std::optional<double> maxRatio, int rounds)
{
    CommandRow row;
    row.figure = std::move(figure);
    row.name = std::move(name);
    row.argv = std::move(argv);
    row.floorLabel = std::move(floorLabel);
    row.floorArgv = std::move(floorArgv);
    row.maxRatio = maxRatio;
    row.rounds = rounds;
    return row;
}

Comparison AddCommandRow(const CommandRow& row)
{
    // Both this list and the lambda hold copies: changing the caller's row afterwards affects
    // neither the check nor the benchmark.
    AddedRows().push_back(row);
    benchmark::RegisterBenchmark(row.name.c_str(),
                                 [row](benchmark::State& state) {
                                     const int blocks = std::max(1, row.blocks);
                                     // Rounds are divided rounding up, so the blocks together
                                     // never ask for fewer than row.rounds: 30 rounds in 4 blocks
                                     // give (30 + 3) / 4 = 8 each, 32 in all, while a 20 s budget
                                     // gives 5 s each.
                                     Rounds rounds(state, row.name,
                                                   {.minRounds = (row.rounds + blocks - 1) / blocks,
                                                    .seconds = row.budgetSeconds / blocks,
                                                    .resume = blocks > 1});
                                     bool figureFirst = true;
                                     while (rounds.Next()) {
                                         std::string error;
                                         std::optional<double> a;
                                         std::optional<double> b;
                                         if (figureFirst) {
                                             a = RunToEnd(row.argv, row, error);
                                             // The second program is skipped once the first fails,
                                             // so error keeps the first one's reason.
                                             b = a ? RunToEnd(row.floorArgv, row, error) : std::nullopt;
                                         } else {
                                             b = RunToEnd(row.floorArgv, row, error);
                                             a = b ? RunToEnd(row.argv, row, error) : std::nullopt;
                                         }
                                         if (!a || !b) {
                                             rounds.Fail(error);
                                             return;
                                         }
                                         std::map<std::string, double> round = {{kFigure, *a}, {kFloor, *b}};
                                         for (const auto& [side, argv] : row.moreSides) {
                                             const std::optional<double> more = RunToEnd(argv, row, error);
                                             if (!more) {
                                                 rounds.Fail(error);
                                                 return;
                                             }
                                             round[side] = *more;
                                         }
                                         // An empty function would throw if called. The merge
                                         // keeps entries already present, so a derived side cannot
                                         // replace a measured one of the same name.
                                         if (row.derived)
                                             round.merge(row.derived(round));
                                         figureFirst = !figureFirst;
                                         // Samples are added only once every side has succeeded,
                                         // so a failed round leaves none behind and the sides stay
                                         // paired.
                                         for (const auto& [side, seconds] : round)
                                             rounds.Add(side, seconds);
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(std::max(1, row.blocks))
        ->Unit(benchmark::kMillisecond);
    Comparison comparison;
    comparison.figure = row.figure;
    comparison.benchmark = row.name;
    comparison.floorLabel = row.floorLabel;
    comparison.maxRatio = row.maxRatio;
    return comparison;
}

bool CheckCommandRows()
{
    bool all = true;
    for (const CommandRow& row : AddedRows()) {
        std::vector<const std::vector<std::string>*> argvs = {&row.argv, &row.floorArgv};
        for (const auto& more : row.moreSides)
            argvs.push_back(&more.second);
        for (const auto* argv : argvs) {
            std::string error;
            // A failure does not end the loop, so one pass reports every broken command.
            if (!RunToEnd(*argv, row, error)) {
                std::fprintf(stderr, "%s: %s\n", row.name.c_str(), error.c_str());
                all = false;
            }
        }
    }
    std::fprintf(stderr, "%zu command rows checked\n", AddedRows().size());
    return all;
}

void AddBesideLast(std::vector<Comparison>& rows, std::string floorLabel, std::string floorSide)
{
    // Needs a non-empty list, and copies whichever row is last, so call it straight after adding
    // the row it belongs to; floorSide should name a side that row records.
    Comparison beside = rows.back();
    beside.floorLabel = std::move(floorLabel);
    beside.floorSide = std::move(floorSide);
    beside.maxRatio.reset();
    rows.push_back(std::move(beside));
}

} // namespace zunk::bench

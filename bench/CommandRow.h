#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/TableReporter.h"

namespace zunk::bench {

// A whole-process command beside a floor program: both are run to their end in turn (the order
// swapped every round), timed from the spawn to the exit, and must exit with the status given.
// After `rounds` rounds more are taken while the row is too close to its target to call, for
// up to `budgetSeconds` in all (see Rounds).
// Make one, pass it to AddCommandRow() before the benchmarks run, and put the Comparison it
// returns among the table's rows; see bench_main.cpp.
struct CommandRow {
    std::string figure;                 // as printed, e.g. "zunk-cli export, one level"
    std::string name;                   // benchmark name, e.g. "Command/export"
    std::vector<std::string> argv;      // the command measured
    std::string floorLabel;             // as printed, e.g. "cat of the ROM"
    std::vector<std::string> floorArgv; // the floor program
    std::optional<double> maxRatio;     // target on the median per-round ratio
    std::vector<std::string> env;       // "NAME=value" for both
    int expectedExit = 0;
    int rounds = 30;             // rounds at least
    double budgetSeconds = 20.0; // wall time the row may take, unless its first rounds take longer
    // Rounds and budget split into this many blocks, run at random places among the other
    // benchmarks' (with --benchmark_enable_random_interleaving), so that the row's samples span
    // the whole run and a passing burst of the neighbours' load weighs on only a few of them.
    int blocks = 1;
    // More programs run in each round beside the two, each recorded as a side of its own name
    // (e.g. a second floor), after the two.
    std::vector<std::pair<std::string, std::vector<std::string>>> moreSides;
    // Sides worked out from each round's times by side (figure, floor and the sides above), as
    // the time beyond a start-up: recorded beside them, one sample a round.
    std::function<std::map<std::string, double>(const std::map<std::string, double>&)> derived;
};

// A row with the given fields and every other one at its default.
CommandRow Row(std::string figure, std::string name, std::vector<std::string> argv, std::string floorLabel,
               std::vector<std::string> floorArgv, std::optional<double> maxRatio, int rounds = 30);

// Registers the row's benchmark and returns its line of the table.
Comparison AddCommandRow(const CommandRow& row);
// The last row of `rows` once more, its figure beside another of its row's sides, with no target:
// a second floor printed for the record.
void AddBesideLast(std::vector<Comparison>& rows, std::string floorLabel, std::string floorSide);

// Seconds from the spawn of argv to its exit (with `env` as a row's); nothing, with the reason in
// `error`, when it does not start, runs over 60 s or exits with another status than expected.
std::optional<double> TimeToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                int expectedExit, std::string& error);

// Runs the command and the floor of every row added so far once each and names on stderr each
// that did not start or exit as its row expects: a row that could not be measured shows up
// without a bench run. True when all did.
bool CheckCommandRows();

} // namespace zunk::bench

#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Verdict.h"

namespace zunk::bench {

// How long one benchmark samples: at least `minRounds` rounds, then on until each of its rows
// with a target is decided (its interval clear of the target), `maxRounds` are taken or
// `seconds` of wall time have gone by since it started, whichever comes first.
struct Budget {
    int minRounds = 10;
    int maxRounds = 1000000;
    double seconds = 20.0;
    // Carries on from the samples an earlier run of the same benchmark left (one block of a
    // benchmark registered with repetitions): the budget is then this block's.
    bool resume = false;
};

// The rounds of one benchmark. A round measures every side once (figure and floor, or every
// program of a launch round) and adds one sample per side, so that sample i of each side was
// taken next to sample i of the others. Register the benchmark with ->Iterations(1) and
// ->UseManualTime(), then:
//
//     Rounds rounds(state, "Redraw/Affiche", {.minRounds = 200, .seconds = 10});
//     while (rounds.Next()) {
//         rounds.Add(kFigure, TimeOnce(figure));
//         rounds.Add(kFloor, TimeOnce(floor));
//     }
//
// On a failure call Fail() (it tells the state) and leave the loop. The samples go to Samples
// under the benchmark's name, for the table.
class Rounds {
public:
    // The table's rows, which tell each benchmark when it has enough. Set before the benchmarks
    // run; TableReporter does it.
    static void SetRows(std::vector<Comparison> rows);

    Rounds(benchmark::State& state, std::string benchmark, Budget budget = {});
    ~Rounds();
    Rounds(const Rounds&) = delete;
    Rounds& operator=(const Rounds&) = delete;

    // True while another round is wanted; false once the rounds are over (their samples then
    // recorded).
    bool Next();
    // One sample of one side in this round.
    void Add(const std::string& side, double value);
    // Ends the rounds with an error: the benchmark fails with this reason.
    void Fail(const std::string& reason);

    // Rounds completed so far.
    int Count() const { return m_count; }

private:
    bool Decided();
    void Publish();
    void Finish();

    benchmark::State& m_state;
    std::string m_benchmark;
    Budget m_budget;
    std::chrono::steady_clock::time_point m_start;
    std::map<std::string, std::vector<double>> m_samples;
    int m_count = -1; // Next() has not been called
    int m_nextLook = 0;
    bool m_finished = false;
};

} // namespace zunk::bench

#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Rounds.h"
#include "bench/Samples.h"

namespace zunk::bench {

// Seconds taken by one call of op.
template <class Op>
double TimeOnce(Op&& op)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    op();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times figure and floor alternately, one call of each per round, their order swapped every
// round so neither always runs on the caches the other left. A noisy neighbour then slows both
// sides of a pair alike, and the table judges the median of the per-pair ratios. Each side's
// setup runs untimed just before it. Rounds go on as `budget` allows (see Rounds): register the
// benchmark with ->Iterations(1) and ->UseManualTime(). The samples are recorded under `name`,
// the benchmark's name.
template <class FigureSetup, class Figure, class FloorSetup, class Floor>
void TimePairsAfterSetup(benchmark::State& state, const std::string& name, FigureSetup&& figureSetup, Figure&& figure,
                         FloorSetup&& floorSetup, Floor&& floor, Budget budget = {})
{
    const auto timeFigure = [&] {
        figureSetup();
        return TimeOnce(figure);
    };
    const auto timeFloor = [&] {
        floorSetup();
        return TimeOnce(floor);
    };
    Rounds rounds(state, name, budget);
    bool figureFirst = true;
    while (rounds.Next()) {
        double a = 0.0;
        double b = 0.0;
        if (figureFirst) {
            a = timeFigure();
            b = timeFloor();
        } else {
            b = timeFloor();
            a = timeFigure();
        }
        figureFirst = !figureFirst;
        rounds.Add(kFigure, a);
        rounds.Add(kFloor, b);
    }
}

// TimePairsAfterSetup with nothing to set up.
template <class Figure, class Floor>
void TimePairs(benchmark::State& state, const std::string& name, Figure&& figure, Floor&& floor, Budget budget = {})
{
    TimePairsAfterSetup(
        state, name, [] {}, figure, [] {}, floor, budget);
}

} // namespace zunk::bench

#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Samples.h"

namespace zunk::bench {

// Sides of a paired benchmark, as the table names them.
inline constexpr const char* kFigure = "figure";
inline constexpr const char* kFloor = "floor";

// Seconds taken by one call of op.
template <class Op>
double TimeOnce(Op&& op)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    op();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times figure and floor alternately, one call of each per iteration, their order swapped every
// iteration so neither always runs on the caches the other left. A noisy neighbour then slows
// both sides of a pair alike, and the table judges the median of the per-pair ratios. Each side's
// setup runs untimed just before it. The benchmark must UseManualTime(); its samples are recorded
// under `name`, the benchmark's name.
template <class FigureSetup, class Figure, class FloorSetup, class Floor>
void TimePairsAfterSetup(benchmark::State& state, const std::string& name, FigureSetup&& figureSetup, Figure&& figure,
                         FloorSetup&& floorSetup, Floor&& floor)
{
    std::vector<double> figures;
    std::vector<double> floors;
    figures.reserve(static_cast<std::size_t>(state.max_iterations));
    floors.reserve(static_cast<std::size_t>(state.max_iterations));
    const auto timeFigure = [&] {
        figureSetup();
        return TimeOnce(figure);
    };
    const auto timeFloor = [&] {
        floorSetup();
        return TimeOnce(floor);
    };
    bool figureFirst = true;
    for (auto _ : state) {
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
        state.SetIterationTime(a + b);
        figures.push_back(a);
        floors.push_back(b);
    }
    Samples::Record(name, kFigure, std::move(figures));
    Samples::Record(name, kFloor, std::move(floors));
}

// TimePairsAfterSetup with nothing to set up.
template <class Figure, class Floor>
void TimePairs(benchmark::State& state, const std::string& name, Figure&& figure, Floor&& floor)
{
    TimePairsAfterSetup(
        state, name, [] {}, figure, [] {}, floor);
}

} // namespace zunk::bench

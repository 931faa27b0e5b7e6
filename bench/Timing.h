#pragma once

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

namespace zunk::bench {

// Name of the counter that holds the median time of one operation, in seconds.
inline constexpr const char* kMedianCounter = "median_s";

// Median of the samples (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> samples);

// Runs op once per iteration and times each call on its own (the benchmark must UseManualTime()),
// so the table compares medians that a rare slow call, such as a late disk flush, does not move.
template <class Op>
void TimeEach(benchmark::State& state, Op&& op)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = Clock::now();
        op();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    state.counters[kMedianCounter] = Median(std::move(samples));
}

} // namespace zunk::bench

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zunk::bench {

// Sides of a paired benchmark, as the table names them.
inline constexpr const char* kFigure = "figure";
inline constexpr const char* kFloor = "floor";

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
    std::optional<double> maxRatio; // the ratio figure / floor must not exceed this
    std::optional<double> below;    // the figure's median must stay under this (seconds or bytes)
};

// Every interval is a confidence interval at this level. A benchmark looks at its figures a few
// times before it stops (see Rounds), so each look is held to more than the usual 95%.
inline constexpr double kConfidence = 0.99;

// What a ratio moves between runs on a busy machine, beyond its interval within one run: the
// load of the neighbours changes from one minute to the next. A measured interval must clear the
// target by this share either way to decide the row. Exact figures (sizes) need no margin.
inline constexpr double kMargin = 0.03;

// An estimate and the confidence interval around it.
struct Interval {
    double low = 0.0;
    double middle = 0.0;
    double high = 0.0;
};

// The median of the values (nearest rank) and its distribution-free confidence interval: the
// order statistics k and n + 1 - k, k the largest with P(Binomial(n, 1/2) < k) <= (1 - level) / 2.
// Nothing is assumed of the values' distribution, so a long tail of slow samples widens the
// interval no more than it moves the median. Fewer than the level needs (6 values at 95%, 8 at
// 99%) give the whole range.
Interval MedianInterval(std::vector<double> values, double level = kConfidence);

enum class Outcome {
    Pass,     // the whole interval meets every target, by the margin
    Miss,     // the whole interval misses a target, by the margin
    TooClose, // some interval reaches within the margin of a target
    NoTarget, // shown for information
    Failed,   // the figure or its floor was not measured
};

// What the table says of one comparison.
struct Judgement {
    Outcome outcome = Outcome::NoTarget;
    std::optional<Interval> ratio; // figure / floor; none without both sides
    std::optional<Interval> figure;
    std::size_t pairs = 0; // per-pair ratios, or the figure's samples when unpaired
};

// Judges a comparison from its samples (null where a side has none). `paired` says the floor was
// sampled beside the figure, one sample of each per round: the ratio is then the median of the
// per-pair ratios. Otherwise it is the ratio of the medians, its interval made of the two
// medians' intervals, each at half the risk.
Judgement Judge(const Comparison& comparison, const std::vector<double>* figure, const std::vector<double>* floor,
                bool paired);

// Paired when the floor is a side of the same benchmark.
bool IsPaired(const Comparison& comparison);

// "pass", "MISS", "too close to call", "-", or "failed".
const char* OutcomeText(Outcome outcome);

} // namespace zunk::bench

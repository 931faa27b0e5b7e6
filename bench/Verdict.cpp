/*
 * Decides from raw samples whether a figure meets its targets. Judge reduces the samples to
 * confidence intervals through MedianInterval, one for the ratio to the floor and one for the
 * figure itself. Against places each interval relative to its limit, and Worse merges the results
 * into a single outcome. Nothing is kept between calls, and the inputs are left unchanged.
 */
#include "bench/Verdict.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bench/Samples.h"

namespace zunk::bench {

namespace {

// How a target fares against an interval of what it bounds. An interval of no width is an exact
// figure (a size, or samples that never varied): it is compared as it is.
Outcome Against(const Interval& interval, double limit, bool strict)
{
    const bool exact = interval.low == interval.high;
    // With a limit of 1.5 and a margin of 0.03, the whole interval must lie at or below about
    // 1.456 to pass and above 1.545 to miss. So 1.40-1.45 passes, 1.50-1.60 is too close and
    // 1.55-1.60 misses.
    const double passBelow = exact ? limit : limit / (1.0 + kMargin);
    const double missAbove = exact ? limit : limit * (1.0 + kMargin);
    // Strict decides the case of equality: an exact figure equal to its limit misses a "<" target
    // and passes a "<=" one. An exact figure is therefore never too close to call.
    if (strict ? interval.high < passBelow : interval.high <= passBelow)
        return Outcome::Pass;
    if (strict ? interval.low >= missAbove : interval.low > missAbove)
        return Outcome::Miss;
    return Outcome::TooClose;
}

// A miss anywhere decides the row; otherwise any straddled target leaves it open.
Outcome Worse(Outcome a, Outcome b)
{
    if (a == Outcome::Miss || b == Outcome::Miss)
        return Outcome::Miss;
    if (a == Outcome::TooClose || b == Outcome::TooClose)
        return Outcome::TooClose;
    return Outcome::Pass;
}

// Keeps a zero divisor from producing NaN: 0 / 0 counts as 0, and a positive value over 0 as
// infinity, which leaves the upper end of a ratio open.
double Quotient(double a, double b)
{
    if (b > 0)
        return a / b;
    return a > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

Interval MedianInterval(std::vector<double> values, double level)
{
    Interval interval;
    const std::size_t n = values.size();
    if (n == 0)
        return interval;
    // The order statistics below are read by index, so the values must be sorted first.
    std::sort(values.begin(), values.end());
    interval.middle = Percentile(values, 50);
    // Walk up the binomial distribution's lower tail, in logarithms: 0.5^n underflows past 1,074.
    const double tail = (1.0 - level) / 2.0;
    const double logHalf = double(n) * std::log(0.5);
    const double logN = std::lgamma(double(n) + 1.0);
    double below = 0.0;
    std::size_t k = 0;
    // For 20 values at 99% the tail is 0.005. The terms for 0 to 3 add up to about 0.0013 and the
    // next would bring them to 0.0059, so k stops at 4 and the interval runs from the 4th to the
    // 17th value. Stopping at n / 2 keeps the two ends from crossing.
    while (k < n / 2) {
        const double p = std::exp(logN - std::lgamma(double(k) + 1.0) - std::lgamma(double(n - k) + 1.0) + logHalf);
        if (below + p > tail)
            break;
        below += p;
        ++k;
    }
    // Now P(B <= k - 1) <= tail: the k-th smallest value lies above the median at most that often.
    interval.low = values[k == 0 ? 0 : k - 1];
    interval.high = values[k == 0 ? n - 1 : n - k];
    return interval;
}

bool IsPaired(const Comparison& comparison)
{
    return comparison.floorBenchmark.empty() || comparison.floorBenchmark == comparison.benchmark;
}

Judgement Judge(const Comparison& comparison, const std::vector<double>* figure, const std::vector<double>* floor,
                bool paired)
{
    Judgement judgement;
    const bool hasTarget = comparison.maxRatio || comparison.below;
    if (!figure || figure->empty()) {
        judgement.outcome = Outcome::Failed;
        return judgement;
    }
    if (floor && !floor->empty()) {
        // Pairs are matched by index, so sides of unequal length fall through to the comparison of
        // medians even when paired is set.
        if (paired && figure->size() == floor->size()) {
            std::vector<double> ratios;
            ratios.reserve(figure->size());
            // Rounds whose floor time is zero have no ratio and are left out, so pairs can be
            // smaller than the number of rounds.
            for (std::size_t i = 0; i < figure->size(); ++i)
                if ((*floor)[i] > 0)
                    ratios.push_back((*figure)[i] / (*floor)[i]);
            if (!ratios.empty())
                judgement.ratio = MedianInterval(ratios);
            judgement.pairs = ratios.size();
        } else {
            // At a confidence of 0.99 each median gets an interval at 0.995, so the chance that
            // either one is wrong stays within 0.01 in total.
            const double half = 1.0 - (1.0 - kConfidence) / 2.0;
            const Interval a = MedianInterval(*figure, half);
            const Interval b = MedianInterval(*floor, half);
            // The extremes are crossed to get the widest range: a figure of 2 to 3 over a floor of
            // 1 to 2 gives a ratio of 1 to 3.
            judgement.ratio = Interval{Quotient(a.low, b.high), Quotient(a.middle, b.middle), Quotient(a.high, b.low)};
        }
    }
    judgement.figure = MedianInterval(*figure);
    if (judgement.pairs == 0)
        judgement.pairs = figure->size();
    if (!hasTarget) {
        judgement.outcome = Outcome::NoTarget;
        return judgement;
    }
    Outcome outcome = Outcome::Pass;
    if (comparison.maxRatio) {
        // A ratio target without a ratio fails the whole row, even if the absolute target could
        // still be judged.
        if (!judgement.ratio) {
            judgement.outcome = Outcome::Failed;
            return judgement;
        }
        outcome = Worse(outcome, Against(*judgement.ratio, *comparison.maxRatio, false));
    }
    if (comparison.below)
        outcome = Worse(outcome, Against(*judgement.figure, *comparison.below, true));
    judgement.outcome = outcome;
    return judgement;
}

const char* OutcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return "pass";
    case Outcome::Miss:
        return "MISS";
    case Outcome::TooClose:
        return "too close to call";
    case Outcome::NoTarget:
        return "-";
    case Outcome::Failed:
        return "failed";
    }
    return "-";
}

} // namespace zunk::bench

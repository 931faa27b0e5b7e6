/*
 * Finds a median by partial selection on its own copy of the samples, leaving the caller's order
 * alone.
 */
#include "bench/Timing.h"

#include <algorithm>

namespace zunk::bench {

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    if (samples.size() % 2 != 0)
        return *middle;
    const double upper = *middle;
    // nth_element puts nothing larger before middle, so the greatest there is the other central
    // value: 4, 1, 3, 2 gives 2.5.
    const double lower = *std::max_element(samples.begin(), middle);
    return (lower + upper) / 2.0;
}

} // namespace zunk::bench

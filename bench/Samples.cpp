/*
 * Keeps samples in one process-wide map from benchmark to side to values, and computes percentiles
 * on a sorted copy.
 */
#include "bench/Samples.h"

#include <algorithm>
#include <cmath>

namespace zunk::bench {

std::map<std::string, std::map<std::string, std::vector<double>>>& Samples::Store()
{
    static std::map<std::string, std::map<std::string, std::vector<double>>> store;
    return store;
}

void Samples::Record(const std::string& benchmark, const std::string& side, std::vector<double> values)
{
    Store()[benchmark][side] = std::move(values);
}

std::map<std::string, std::vector<double>> Samples::Sides(const std::string& benchmark)
{
    const auto found = Store().find(benchmark);
    return found == Store().end() ? std::map<std::string, std::vector<double>>() : found->second;
}

// The pointer leads into the store, so a later Record() for the same side changes what it shows.
const std::vector<double>* Samples::Find(const std::string& benchmark, const std::string& side)
{
    const auto found = Store().find(benchmark);
    if (found == Store().end())
        return nullptr;
    const auto values = found->second.find(side);
    return values == found->second.end() || values->second.empty() ? nullptr : &values->second;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // The rank counts from 1: 10 values at p = 95 give ceil(9.5) = 10, so index 9. At p = 0 the
    // rank of 0 is raised to 1, the smallest value.
    const double rank = std::ceil(p / 100.0 * double(values.size()));
    const std::size_t index = std::size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

} // namespace zunk::bench

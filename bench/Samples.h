#pragma once

#include <map>
#include <string>
#include <vector>

namespace zunk::bench {

// The raw samples every benchmark leaves behind, per benchmark and side ("figure", "floor", a
// program's name...), so the closing table can pair them up: sample i of one side was taken
// next to sample i of the other.
class Samples {
public:
    // Replaces the samples of one side of a benchmark.
    static void Record(const std::string& benchmark, const std::string& side, std::vector<double> values);
    // The samples of one side; null when there are none.
    static const std::vector<double>* Find(const std::string& benchmark, const std::string& side);
    // Every side of a benchmark with its samples; empty when there are none.
    static std::map<std::string, std::vector<double>> Sides(const std::string& benchmark);

private:
    static std::map<std::string, std::map<std::string, std::vector<double>>>& Store();
};

// Percentile p (0..100) by nearest rank; 0 for no values.
double Percentile(std::vector<double> values, double p);

} // namespace zunk::bench

#include "bench/TableReporter.h"

#include <cstdio>
#include <sstream>

#include "bench/Timing.h"
#include "bench/bench_startup.h"

namespace zunk::bench {

namespace {

std::string Format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string Seconds(double s)
{
    if (s < 1e-6)
        return Format("%.0f ns", s * 1e9);
    if (s < 1e-3)
        return Format("%.2f us", s * 1e6);
    if (s < 1.0)
        return Format("%.2f ms", s * 1e3);
    return Format("%.3f s", s);
}

std::string Bytes(double b)
{
    return Format("%.1f MB", b / 1e6);
}

std::string Value(double v, Comparison::Quantity quantity)
{
    return quantity == Comparison::Quantity::Time ? Seconds(v) : Bytes(v);
}

std::string Pad(const std::string& text, std::size_t width)
{
    // Counted in characters, not bytes, for the few non-ASCII signs in the table.
    std::size_t length = 0;
    for (unsigned char c : text)
        length += (c & 0xC0) != 0x80;
    return length >= width ? text : text + std::string(width - length, ' ');
}

// The name given to a benchmark, without what its settings add (repeats, min_time, manual_time).
std::string BaseName(const benchmark::BenchmarkReporter::Run& run)
{
    return run.run_name.function_name;
}

} // namespace

TableReporter::TableReporter(std::vector<Comparison> comparisons, bool partial)
    : m_comparisons(std::move(comparisons)), m_partial(partial)
{
}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const std::string name = BaseName(run);
        if (run.error_occurred && !m_errors.count(name))
            m_errors[name] = run.error_message;
        if (run.run_type == Run::RT_Aggregate)
            m_aggregates[name].insert_or_assign(run.aggregate_name, run);
    }
}

TableReporter::Figure TableReporter::Lookup(const std::string& benchmark, Comparison::Quantity quantity) const
{
    if (const auto error = m_errors.find(benchmark); error != m_errors.end())
        return {std::nullopt, "failed: " + error->second};
    const auto found = m_aggregates.find(benchmark);
    // Time: the median over the repetitions of each repetition's median; memory: the largest peak.
    const char* aggregate = quantity == Comparison::Quantity::Time ? "median" : "max";
    const char* counter = quantity == Comparison::Quantity::Time ? kMedianCounter : kPeakRssCounter;
    if (found == m_aggregates.end() || !found->second.count(aggregate))
        return {std::nullopt, "not run"};
    const Run& run = found->second.at(aggregate);
    const auto value = run.counters.find(counter);
    if (value == run.counters.end())
        return {std::nullopt, "no figure"};
    return {value->second.value, {}};
}

void TableReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::ostringstream out;
    const std::size_t widths[] = {30, 11, 32, 11, 8, 20};
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i + 1 < cells.size() ? Pad(cells[i], widths[i]) + "  " : cells[i]);
        out << '\n';
    };

    out << '\n';
    line({"Figure", "Measured", "Floor or peer", "Its figure", "Ratio", "Target", "Result"});
    line({std::string(30, '-'), std::string(11, '-'), std::string(32, '-'), std::string(11, '-'),
          std::string(8, '-'), std::string(20, '-'), "------"});
    int missed = 0;
    for (const Comparison& c : m_comparisons) {
        const Figure figure = Lookup(c.benchmark, c.quantity);
        const Figure floor = c.floorBenchmark.empty() ? Figure{} : Lookup(c.floorBenchmark, c.quantity);

        std::string target;
        if (c.maxRatio)
            target = Format("<= %gx", *c.maxRatio);
        if (c.below)
            target += (target.empty() ? "< " : ", < ") + Value(*c.below, c.quantity);
        if (target.empty())
            target = "-";

        std::string ratio = "-";
        std::string result;
        bool met = figure.value.has_value();
        if (!figure.value)
            result = figure.error;
        if (m_partial && !figure.value && figure.error == "not run") {
            line({c.figure, "-", c.floorLabel, "-", "-", target, "not run"});
            continue;
        }
        if (figure.value && floor.value && *floor.value > 0) {
            const double r = *figure.value / *floor.value;
            ratio = Format("%.2fx", r);
            if (c.maxRatio && r > *c.maxRatio)
                met = false;
        } else if (c.maxRatio) {
            met = false;
            if (result.empty())
                result = "floor " + (floor.error.empty() ? std::string("missing") : floor.error);
        }
        if (figure.value && c.below && !(*figure.value < *c.below))
            met = false;
        if (result.empty())
            result = met ? "pass" : "MISSED";
        missed += met ? 0 : 1;

        line({c.figure, figure.value ? Value(*figure.value, c.quantity) : "-", c.floorLabel,
              floor.value ? Value(*floor.value, c.quantity) : (floor.error.empty() ? "-" : floor.error), ratio, target,
              result});
    }
    out << '\n'
        << (missed == 0 ? std::string("Every target met.")
                        : std::to_string(missed) + " of " + std::to_string(m_comparisons.size())
                              + " comparisons missed their target.")
        << '\n';
    m_allMet = missed == 0;
    GetOutputStream() << out.str();
    GetOutputStream().flush();
}

} // namespace zunk::bench

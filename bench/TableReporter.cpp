#include "bench/TableReporter.h"

#include <cstdio>
#include <sstream>

#include "bench/Samples.h"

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

std::string Value(double v, Comparison::Quantity quantity)
{
    if (quantity == Comparison::Quantity::Time)
        return Seconds(v);
    // Sizes of small files (patches, pictures) as well as of memory.
    if (v < 1e4)
        return Format("%.0f B", v);
    return v < 1e6 ? Format("%.1f kB", v / 1e3) : Format("%.1f MB", v / 1e6);
}

std::string Pad(const std::string& text, std::size_t width)
{
    // Counted in characters, not bytes, for the few non-ASCII signs in the table.
    std::size_t length = 0;
    for (unsigned char c : text)
        length += (c & 0xC0) != 0x80;
    return length >= width ? text : text + std::string(width - length, ' ');
}

struct Side {
    const std::vector<double>* samples = nullptr;
    std::string error;
    double Median() const { return Percentile(*samples, 50); }
    double P95() const { return Percentile(*samples, 95); }
};

} // namespace

TableReporter::TableReporter(std::vector<Comparison> comparisons, bool partial)
    : m_comparisons(std::move(comparisons)), m_partial(partial)
{}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        if (run.error_occurred && !m_errors.count(run.run_name.function_name))
            m_errors[run.run_name.function_name] = run.error_message;
}

void TableReporter::Finalize()
{
    ConsoleReporter::Finalize();
    const auto lookup = [this](const std::string& benchmark, const std::string& side) {
        Side found;
        if (const auto error = m_errors.find(benchmark); error != m_errors.end())
            found.error = "failed: " + error->second;
        else if (!(found.samples = Samples::Find(benchmark, side)))
            found.error = "not run";
        return found;
    };

    std::ostringstream out;
    const std::size_t widths[] = {34, 10, 10, 36, 10, 10, 7, 13, 16, 6};
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i + 1 < cells.size() ? Pad(cells[i], widths[i]) + "  " : cells[i]);
        out << '\n';
    };
    out << '\n';
    line({"Figure", "Median", "p95", "Floor or peer", "Median", "p95", "Ratio", "Ratio p5-p95", "Target", "Result"});
    std::vector<std::string> rule;
    for (std::size_t width : widths)
        rule.emplace_back(width, '-');
    line(rule);

    int missed = 0;
    for (const Comparison& c : m_comparisons) {
        const Side figure = lookup(c.benchmark, c.side);
        const bool paired = c.floorBenchmark.empty() || c.floorBenchmark == c.benchmark;
        const Side floor = lookup(paired ? c.benchmark : c.floorBenchmark, c.floorSide);

        std::string target;
        if (c.maxRatio)
            target = Format("<= %gx", *c.maxRatio);
        if (c.below)
            target += (target.empty() ? "< " : ", < ") + Value(*c.below, c.quantity);
        if (target.empty())
            target = "-";
        if (m_partial && !figure.samples && figure.error == "not run") {
            line({c.figure, "-", "-", c.floorLabel, "-", "-", "-", "-", target, "not run"});
            continue;
        }

        std::string ratio = "-";
        std::string spread = "-";
        std::string result = figure.error;
        bool met = figure.samples != nullptr;
        if (figure.samples && floor.samples) {
            double median = 0.0;
            if (paired && figure.samples->size() == floor.samples->size()) {
                std::vector<double> ratios;
                for (std::size_t i = 0; i < figure.samples->size(); ++i)
                    if ((*floor.samples)[i] > 0)
                        ratios.push_back((*figure.samples)[i] / (*floor.samples)[i]);
                median = Percentile(ratios, 50);
                spread = Format("%.2f", Percentile(ratios, 5)) + Format("-%.2f", Percentile(ratios, 95));
            } else if (floor.Median() > 0) {
                median = figure.Median() / floor.Median();
            }
            ratio = Format("%.2fx", median);
            if (c.maxRatio && !(median <= *c.maxRatio))
                met = false;
        } else if (c.maxRatio) {
            met = false;
            if (result.empty())
                result = "floor " + floor.error;
        }
        if (figure.samples && c.below && !(figure.Median() < *c.below))
            met = false;
        if (result.empty())
            result = met ? "pass" : "MISSED";
        missed += met ? 0 : 1;

        const auto cell = [&](const Side& side, bool p95) {
            if (!side.samples)
                return side.error.empty() ? std::string("-") : side.error;
            return Value(p95 ? side.P95() : side.Median(), c.quantity);
        };
        line({c.figure, cell(figure, false), figure.samples ? cell(figure, true) : "-", c.floorLabel,
              cell(floor, false), floor.samples ? cell(floor, true) : "-", ratio, spread, target, result});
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

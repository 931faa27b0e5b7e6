/*
 * Prints the usual benchmark output and closes with a table that judges each comparison against
 * its target. The constructor passes the rows to Rounds, so the reporter has to exist before the
 * benchmarks run. ReportRuns() collects errors during the run; Finalize() joins them with the
 * recorded samples, asks Judge() for each verdict, and derives the summary and the exit status
 * from the counts.
 */
#include "bench/TableReporter.h"

#include <cstdio>
#include <sstream>

#include "bench/Rounds.h"
#include "bench/Samples.h"

namespace zunk::bench {

namespace {

// The pattern must consume exactly one double. Text beyond 63 characters is cut off.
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
    // Units are decimal: 12345 gives "12.3 kB" and 2500000 gives "2.5 MB".
    return v < 1e6 ? Format("%.1f kB", v / 1e3) : Format("%.1f MB", v / 1e6);
}

std::string Pad(const std::string& text, std::size_t width)
{
    // Counted in characters, not bytes, for the few non-ASCII signs in the table.
    std::size_t length = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte sign
    // takes one column. Text that is already too wide is returned uncut and pushes the rest of its
    // row to the right.
    for (const char c : text)
        length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return length >= width ? text : text + std::string(width - length, ' ');
}

// Median() and P95() dereference samples, so they may be called only when it is set; otherwise
// error may say why it is not.
struct Side {
    const std::vector<double>* samples = nullptr;
    std::string error;
    double Median() const { return Percentile(*samples, 50); }
    double P95() const { return Percentile(*samples, 95); }
};

} // namespace

TableReporter::TableReporter(std::vector<Comparison> comparisons, bool partial)
    : m_comparisons(std::move(comparisons)), m_partial(partial)
{
    Rounds::SetRows(m_comparisons);
}

// Keeps the first error per function name. Finalize() searches by the comparison's benchmark name,
// so the two names must agree for a failure to show up in the table.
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
    // An error outranks samples: those a benchmark recorded before failing are not used.
    const auto lookup = [this](const std::string& benchmark, const std::string& side) {
        Side found;
        if (const auto error = m_errors.find(benchmark); error != m_errors.end())
            found.error = "failed: " + error->second;
        else if (!(found.samples = Samples::Find(benchmark, side)))
            found.error = "not run";
        return found;
    };

    std::ostringstream out;
    // One width per column. A row must not have more cells than this, since line() indexes the
    // array by cell; the last cell is written without padding.
    const std::size_t widths[] = {34, 10, 10, 36, 10, 10, 7, 13, 6, 20, 6};
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i + 1 < cells.size() ? Pad(cells[i], widths[i]) + "  " : cells[i]);
        out << '\n';
    };
    out << '\n';
    line({"Figure", "Median", "p95", "Floor or peer", "Median", "p95", "Ratio",
          Format("%.0f%% interval", kConfidence * 100), "Pairs", "Target", "Verdict"});
    std::vector<std::string> rule;
    for (std::size_t width : widths)
        rule.emplace_back(width, '-');
    line(rule);

    int missed = 0;
    int failed = 0;
    int open = 0;
    for (const Comparison& c : m_comparisons) {
        const bool paired = IsPaired(c);
        const Side figure = lookup(c.benchmark, c.side);
        // A paired row takes its floor from the figure's own benchmark, an unpaired one from
        // floorBenchmark.
        const Side floor = lookup(paired ? c.benchmark : c.floorBenchmark, c.floorSide);

        std::string target;
        if (c.maxRatio)
            target = Format("<= %gx", *c.maxRatio);
        // Both limits may apply: a ratio of 1.5 and a time of 0.005 read "<= 1.5x, < 5.00 ms".
        if (c.below)
            target += (target.empty() ? "< " : ", < ") + Value(*c.below, c.quantity);
        if (target.empty())
            target = "-";
        // In a partial run, a figure that was not run is listed but enters none of the counts. A
        // figure that failed still goes on to be judged.
        if (m_partial && !figure.samples && figure.error == "not run") {
            line({c.figure, "-", "-", c.floorLabel, "-", "-", "-", "-", "-", target, "not run"});
            continue;
        }

        const Judgement judgement = Judge(c, figure.samples, floor.samples, paired);
        std::string verdict = OutcomeText(judgement.outcome);
        // The figure's own error is preferred; the floor is blamed only when the figure has none.
        if (judgement.outcome == Outcome::Failed)
            verdict = !figure.error.empty() ? figure.error : "floor " + floor.error;
        // A floor that failed leaves a row without a target only uninformed, not failed.
        else if (judgement.outcome == Outcome::NoTarget && !floor.error.empty() && !floor.samples)
            verdict = "floor " + floor.error;
        missed += judgement.outcome == Outcome::Miss ? 1 : 0;
        failed += judgement.outcome == Outcome::Failed ? 1 : 0;
        open += judgement.outcome == Outcome::TooClose ? 1 : 0;

        std::string ratio = "-";
        std::string interval = "-";
        if (judgement.ratio) {
            ratio = Format("%.2fx", judgement.ratio->middle);
            interval = Format("%.2f", judgement.ratio->low) + Format("-%.2f", judgement.ratio->high);
        }
        // Without samples the reason takes the place of the median, and the callers put "-" under
        // p95 so it is not printed twice.
        const auto cell = [&](const Side& side, bool p95) {
            if (!side.samples)
                return side.error.empty() ? std::string("-") : side.error;
            return Value(p95 ? side.P95() : side.Median(), c.quantity);
        };
        line({c.figure, cell(figure, false), figure.samples ? cell(figure, true) : "-", c.floorLabel,
              cell(floor, false), floor.samples ? cell(floor, true) : "-", ratio, interval,
              std::to_string(judgement.pairs), target, verdict});
    }
    out << '\n'
        << Format("A measured ratio's %.0f%% interval must clear its target by ", kConfidence * 100)
        << Format("%.0f%% either way for a verdict.\n", kMargin * 100);
    const std::string of = " of " + std::to_string(m_comparisons.size()) + " comparisons";
    if (missed == 0 && failed == 0 && open == 0)
        out << "Every target met.\n";
    if (missed > 0)
        out << missed << of << " clearly missed their target.\n";
    if (open > 0)
        out << open << of << " too close to their target to call.\n";
    if (failed > 0)
        out << failed << of << " could not be measured.\n";
    // A clear miss outranks a failed measurement: two misses and one failure give 1, failures
    // alone give 2. Rows too close to call leave the status at 0.
    m_exitStatus = missed > 0 ? 1 : failed > 0 ? 2 : 0;
    GetOutputStream() << out.str();
    GetOutputStream().flush();
}

} // namespace zunk::bench

#include "bench/Rounds.h"

#include <cmath>

#include "bench/Samples.h"

namespace zunk::bench {

namespace {

std::vector<Comparison>& TableRows()
{
    static std::vector<Comparison> rows;
    return rows;
}

} // namespace

void Rounds::SetRows(std::vector<Comparison> rows)
{
    TableRows() = std::move(rows);
}

Rounds::Rounds(benchmark::State& state, std::string benchmark, Budget budget)
    : m_state(state), m_benchmark(std::move(benchmark)), m_budget(budget), m_start(std::chrono::steady_clock::now())
{
    m_budget.minRounds = std::max(1, m_budget.minRounds);
    m_budget.maxRounds = std::max(m_budget.minRounds, m_budget.maxRounds);
    m_nextLook = m_budget.minRounds;
    if (m_budget.resume)
        m_samples = Samples::Sides(m_benchmark);
    // The rounds are one iteration of the benchmark's loop.
    m_state.KeepRunning();
}

Rounds::~Rounds()
{
    Finish();
}

bool Rounds::Next()
{
    if (m_finished)
        return false;
    ++m_count;
    if (m_count >= m_budget.maxRounds) {
        Finish();
        return false;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    if (m_count >= m_budget.minRounds && elapsed >= m_budget.seconds) {
        Finish();
        return false;
    }
    if (m_count >= m_nextLook) {
        // Looks spaced by a quarter more rounds each: few enough that looking often does not
        // make a chance excursion past a target likely to stop the rounds.
        m_nextLook = std::max(m_count + 1, int(std::ceil(m_count * 1.25)));
        if (Decided()) {
            Finish();
            return false;
        }
    }
    return true;
}

void Rounds::Add(const std::string& side, double value)
{
    m_samples[side].push_back(value);
}

void Rounds::Fail(const std::string& reason)
{
    if (m_finished)
        return;
    m_state.SkipWithError(reason.c_str());
    Finish();
}

bool Rounds::Decided()
{
    Publish();
    for (const Comparison& row : TableRows()) {
        if (row.benchmark != m_benchmark || !(row.maxRatio || row.below))
            continue;
        const bool paired = IsPaired(row);
        const auto* figure = Samples::Find(row.benchmark, row.side);
        const auto* floor = Samples::Find(paired ? row.benchmark : row.floorBenchmark, row.floorSide);
        // A row whose sides this benchmark does not sample cannot be helped by more rounds.
        if (!figure || (row.maxRatio && !floor))
            continue;
        if (Judge(row, figure, floor, paired).outcome == Outcome::TooClose)
            return false;
    }
    return true;
}

void Rounds::Publish()
{
    for (const auto& [side, values] : m_samples)
        Samples::Record(m_benchmark, side, values);
}

void Rounds::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_count = std::max(m_count, 0);
    Publish();
    if (!m_state.error_occurred()) {
        // What Google Benchmark prints for the one iteration: the time the rounds took.
        m_state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
        m_state.counters["rounds"] = double(m_count);
    }
    // Ends the loop, however many iterations were registered.
    while (m_state.KeepRunning()) {
        if (!m_state.error_occurred())
            m_state.SetIterationTime(0.0);
    }
}

} // namespace zunk::bench

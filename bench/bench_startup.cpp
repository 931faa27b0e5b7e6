// Start-up: a launch timed from the spawn to the first drawing in its window, whole process,
// with its resident memory at that moment; each program is ended after its run.

#include "bench/bench_startup.h"

#include <chrono>

#include <benchmark/benchmark.h>

#include "bench/FirstPaintWatch.h"
#include "bench/Process.h"
#include "bench/Rounds.h"

namespace zunk::bench {

namespace {

// Upper limit on the wait for one launch's first paint; a program that shows nothing for 20
// seconds ends the benchmark with an error instead of holding it up.
constexpr std::chrono::seconds kPaintTimeout{20};

// The figures count only while error is empty: a launch that times out still has both numbers
// filled in, so test error before using them.
struct Launch {
    double seconds = 0.0;
    double residentBytes = 0.0;
    std::string error;
};

// The watch is created before the spawn, so it is in place however early the window draws, and its
// set-up cost stays out of the measured time.
Launch LaunchToFirstPaint(const std::string& display, const LaunchTarget& target)
{
    Launch result;
    FirstPaintWatch watch(display);
    if (!watch.Error().empty()) {
        result.error = watch.Error();
        return result;
    }
    std::vector<std::string> env = target.env;
    env.push_back("DISPLAY=" + display);
    // Started after the environment is assembled, so the figure covers the spawn and the wait, not
    // the string copying.
    const auto start = std::chrono::steady_clock::now();
    Process process(target.argv, env);
    if (!process.Error().empty()) {
        result.error = process.Error();
        return result;
    }
    // The elapsed time is taken before the memory is read, so that reading adds nothing to it.
    const bool painted = watch.WaitForFirstPaint(process.Pid(), target.titlePart, kPaintTimeout);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.residentBytes = process.ResidentBytes();
    if (!painted)
        result.error = target.argv[0] + " painted no window";
    return result;
}

} // namespace

void RegisterStartUpBenchmark(const std::string& name, const std::string& display,
                              const std::vector<LaunchTarget>& targets, const Budget& budget)
{
    // Everything is captured by copy because the library runs the lambda later, when the caller's
    // arguments may be gone.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [name, display, targets, budget](benchmark::State& state) {
                                     Rounds rounds(state, name, budget);
                                     std::size_t round = 0;
                                     while (rounds.Next()) {
                                         for (std::size_t k = 0; k < targets.size(); ++k) {
                                             // Shifts the starting target by one each round: with
                                             // three targets, round 0 runs 0, 1, 2 and round 1
                                             // runs 1, 2, 0.
                                             const std::size_t i = (round + k) % targets.size();
                                             const Launch launch = LaunchToFirstPaint(display, targets[i]);
                                             if (!launch.error.empty()) {
                                                 // One failed launch abandons the whole benchmark,
                                                 // including the remaining targets of this round.
                                                 rounds.Fail(launch.error);
                                                 return;
                                             }
                                             rounds.Add(targets[i].name, launch.seconds);
                                             rounds.Add(ResidentSide(targets[i].name), launch.residentBytes);
                                         }
                                         ++round;
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace zunk::bench

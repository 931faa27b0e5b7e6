// Start-up: a launch timed from the spawn to its first shown window, whole process, with its
// peak resident memory; each program is killed after its run.

#include "bench/bench_startup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/Timing.h"
#include "bench/WindowWatch.h"

extern char** environ;

namespace zunk::bench {

namespace {

constexpr std::chrono::seconds kShowTimeout{20};

struct Launch {
    bool shown = false;
    double seconds = 0.0;
    double peakRssBytes = 0.0;
    std::string error;
};

// The benchmark's own environment for the child, less its platform choice, on the display given.
std::vector<std::string> ChildEnvironment(const std::string& display)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("DISPLAY="))
            env.emplace_back(text);
    }
    env.push_back("DISPLAY=" + display);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ends the process group of pid and reaps pid; returns its peak resident memory in bytes.
double EndAndReap(pid_t pid)
{
    ::kill(-pid, SIGTERM);
    rusage usage{};
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(-pid, SIGKILL);  // whatever else the program started in its group
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// While it lives, the process may run on every processor, so that a program started meanwhile
// inherits that and not the single processor the benchmarks may have been pinned to.
class AllProcessors {
public:
    AllProcessors()
    {
        m_saved = ::sched_getaffinity(0, sizeof m_pinned, &m_pinned) == 0;
        cpu_set_t all;
        CPU_ZERO(&all);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(cpu, &all);
        ::sched_setaffinity(0, sizeof all, &all);
    }
    ~AllProcessors()
    {
        if (m_saved)
            ::sched_setaffinity(0, sizeof m_pinned, &m_pinned);
    }
    AllProcessors(const AllProcessors&) = delete;
    AllProcessors& operator=(const AllProcessors&) = delete;

private:
    cpu_set_t m_pinned{};
    bool m_saved = false;
};

Launch LaunchToFirstWindow(const std::string& display, const LaunchTarget& target)
{
    Launch result;
    WindowWatch watch(display);
    if (!watch.Error().empty()) {
        result.error = watch.Error();
        return result;
    }
    std::vector<std::string> args = target.argv;
    std::vector<std::string> env = ChildEnvironment(display);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = 0;
    const AllProcessors unpinned;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    if (spawned == 0) {
        result.shown = watch.WaitForWindow(pid, target.titlePart, kShowTimeout);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        result.error = "cannot start " + target.argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    result.peakRssBytes = EndAndReap(pid);
    if (!result.shown)
        result.error = target.argv[0] + " showed no window";
    return result;
}

double Maximum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

} // namespace

void RegisterStartUpBenchmarks(const std::string& display, const std::vector<LaunchTarget>& targets, int runs)
{
    for (const LaunchTarget& target : targets) {
        benchmark::RegisterBenchmark(("StartUp/" + target.name).c_str(),
                                     [display, target](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const Launch launch = LaunchToFirstWindow(display, target);
                                             if (!launch.error.empty()) {
                                                 state.SkipWithError(launch.error.c_str());
                                                 break;
                                             }
                                             state.SetIterationTime(launch.seconds);
                                             state.counters[kMedianCounter] = launch.seconds;
                                             state.counters[kPeakRssCounter] = launch.peakRssBytes;
                                         }
                                     })
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(runs)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("max", &Maximum);
    }
}

} // namespace zunk::bench

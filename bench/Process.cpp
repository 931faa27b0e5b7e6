/*
 * Starts a program in its own process group, follows it through /proc and ends it. The constructor
 * builds the environment, then spawns while a StartingProcessors object temporarily restores the
 * affinity this process began with. m_pid and m_reaped carry the state: a pid of 0 means nothing
 * was started, and once m_reaped is set, HasEnded() answers true and End() returns at once.
 */
#include "bench/Process.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zunk::bench {

namespace {

// The pointers lead into the strings' own buffers, so the strings must stay alive and unchanged
// until the spawn returns. The closing null marks the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

std::optional<cpu_set_t> ReadAffinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return std::nullopt;
    return set;
}

// The processors this process was started on (by taskset, a cpuset or whoever started it),
// read as the program loads, before main() pins it to one of them.
const std::optional<cpu_set_t> g_startingProcessors = ReadAffinity();

// While it lives, this process may run on the processors it was started on, so that a program
// started meanwhile inherits those and not the single one the in-process figures are pinned to.
class StartingProcessors {
public:
    StartingProcessors()
    {
        // Both masks must be known: without the pinned one there would be nothing to restore.
        m_saved = g_startingProcessors && ::sched_getaffinity(0, sizeof m_pinned, &m_pinned) == 0;
        if (m_saved)
            ::sched_setaffinity(0, sizeof *g_startingProcessors, &*g_startingProcessors);
    }
    ~StartingProcessors()
    {
        if (m_saved)
            ::sched_setaffinity(0, sizeof m_pinned, &m_pinned);
    }
    StartingProcessors(const StartingProcessors&) = delete;
    StartingProcessors& operator=(const StartingProcessors&) = delete;

private:
    cpu_set_t m_pinned{};
    bool m_saved = false;
};

} // namespace

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        bool replaced = text.starts_with("QT_QPA_PLATFORM=");
        // An extra variable replaces an inherited one of the same name: FOO=2 in extraEnv removes
        // an inherited FOO=1 instead of leaving both entries.
        for (const std::string& extra : extraEnv)
            replaced = replaced || NameOf(extra) == NameOf(text);
        if (!replaced)
            env.push_back(text);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> args = argv;
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child leader of a new group numbered by its own pid, which lets End()
    // signal the whole group through -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    {
        const StartingProcessors unpinned;
        const int spawned = ::posix_spawnp(&m_pid, argp[0], &files, &attributes, argp.data(), envp.data());
        if (spawned != 0) {
            m_error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
            // With 0 here End() does nothing; kill() with pid 0 would signal this process's own
            // group.
            m_pid = 0;
        }
    }
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
}

Process::~Process()
{
    End();
}

bool Process::HasEnded() const
{
    if (m_pid <= 0 || m_reaped)
        return true;
    // WNOWAIT leaves the child unreaped, so its pid stays reserved and its status can still be
    // collected; si_pid stays 0 while it runs.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
}

bool Process::WaitForExit(double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!HasEnded()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // HasEnded() is also true for a process that never started or was already reaped, and neither
    // can be waited for.
    if (m_pid > 0 && !m_reaped) {
        ::waitpid(m_pid, &m_status, 0);
        m_reaped = true;
    }
    return true;
}

void Process::End()
{
    if (m_pid <= 0 || m_reaped)
        return;
    ::kill(-m_pid, SIGTERM);
    // WaitForExit() reaps the process if it leaves within three seconds of SIGTERM; otherwise it
    // is reaped here after SIGKILL.
    if (!WaitForExit(3.0)) {
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
        m_reaped = true;
    }
    ::kill(-m_pid, SIGKILL); // whatever else the program started in its group
}

double Process::ResidentBytes() const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    // The line gives kilobytes: 2048 kB yields 2048 * 1024 = 2097152 bytes. An ended process has
    // no such line and gives 0.
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

double Process::CpuSeconds() const
{
    // schedstat counts run time in nanoseconds; the tick-based times in stat are 10 ms coarse.
    double seconds = 0.0;
    std::error_code error;
    // The error code keeps a missing directory from throwing here; the loop then has no entries
    // and the sum stays 0.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0.0;
        if (schedstat >> nanoseconds)
            seconds += nanoseconds * 1e-9;
    }
    return seconds;
}

} // namespace zunk::bench

#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace zunk::bench {

// A program started for a whole-process figure: in a process group of its own, with no
// terminal, on the processors this process was started on (not the one it pins itself to
// later), and with the environment
// of this process less its platform choice, plus the variables given. Ending the object ends
// the group.
class Process {
public:
    // Starts argv (argv[0] looked up on PATH); extraEnv entries are "NAME=value".
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Empty when it started; otherwise why not.
    const std::string& Error() const { return m_error; }
    pid_t Pid() const { return m_pid; }
    // True once it has ended (it is reaped by End()).
    bool HasEnded() const;
    // Waits for it to end by itself; false after timeoutSeconds (it is then still running).
    bool WaitForExit(double timeoutSeconds);
    // Its exit status as wait() gives it, once ended and reaped.
    int ExitStatus() const { return m_status; }
    // Ends the group (SIGTERM, then SIGKILL) and reaps the process.
    void End();

    // Resident memory now, in bytes (0 when unknown).
    double ResidentBytes() const;
    // Processor time used so far by all its threads, in seconds, at nanosecond resolution.
    double CpuSeconds() const;

private:
    pid_t m_pid = 0;
    bool m_reaped = false;
    int m_status = 0;
    std::string m_error;
};

} // namespace zunk::bench

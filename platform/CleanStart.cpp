#include "platform/CleanStart.h"

#if !defined(_WIN32)

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ; // declared by no standard header on every system

namespace zunk {

namespace {

// The program file that a bare name stands for: the first executable regular file of that
// name in an absolute folder of PATH; empty when there is none.
std::string FindOnPath(const std::string& name)
{
    const char* variable = std::getenv("PATH");
    const std::string_view path = variable != nullptr ? variable : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue; // the current folder is never searched
        std::string candidate(folder);
        candidate += '/';
        candidate += name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// In the new process, before exec: only calls that are safe after fork() in a threaded program.
void ResetSignals()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP)
            (void)::sigaction(number, &byDefault, nullptr); // the C library's own signals refuse: no matter
    }
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void Report(int fd, int error, int status)
{
    (void)!::write(fd, &error, sizeof error);
    ::_exit(status);
}

} // namespace

// Written by hand because the toolkit's detached start passes its signal mask on, and
// posix_spawn, which could reset it, leaves a child that someone must wait for. Two forks: the
// middle process starts the program and ends at once, so the program belongs to no process of
// ours. A pipe closed on exec tells whether the exec happened.
bool StartCleanDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;
    const std::string file = program.find('/') == std::string::npos ? FindOnPath(program) : program;
    if (file.empty())
        return false;
    // Everything the new process needs is made before the fork: after it, no allocation.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe(report) != 0)
        return false;
    // Not pipe2: it is missing on some systems, and nothing else here starts processes meanwhile.
    (void)::fcntl(report[0], F_SETFD, FD_CLOEXEC);
    (void)::fcntl(report[1], F_SETFD, FD_CLOEXEC);
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::close(report[0]);
        (void)::setsid();
        const pid_t started = ::fork();
        if (started < 0)
            Report(report[1], errno, 1);
        if (started == 0) {
            ResetSignals();
            ::execve(file.c_str(), argv.data(), environ);
            Report(report[1], errno, 127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zunk

#endif

// Runs a program with its standard output going to a file, and tells its peak resident memory:
// peak_rss RSS_FILE STDOUT_FILE PROGRAM [ARGS...] writes the peak in bytes to RSS_FILE and exits
// as PROGRAM did. The program is started from this small process and not from the benchmark's:
// the kernel counts in a child's peak the memory its parent had when it forked, so a peak taken
// by the benchmark itself would be the benchmark's. Standard output goes to a regular file as
// to a user's redirection (cmp, for one, stops at the first difference when it writes to /dev/null).
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: peak_rss RSS_FILE STDOUT_FILE PROGRAM [ARGS...]\n");
        return 125;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("peak_rss");
        return 125;
    }
    if (child == 0) {
        const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0)
            _exit(126);
        ::execvp(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child)
        return 125;
    if (FILE* rss = std::fopen(argv[1], "w")) {
        std::fprintf(rss, "%lld\n", static_cast<long long>(usage.ru_maxrss) * 1024);
        std::fclose(rss);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

// Puts a file's bytes back before a program runs, so that a command that changes the file finds
// the same work every round: restore_then SOURCE TARGET PROGRAM [ARGS...] writes SOURCE's bytes
// over TARGET in place (no flush), cuts TARGET to that length, and then becomes PROGRAM. The
// import figure and its floor both go through it, so each pays the same for the copy; so do the
// exports into a folder whose world file each run makes longer.
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: restore_then SOURCE TARGET PROGRAM [ARGS...]\n");
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    const int out = ::open(argv[2], O_WRONLY | O_CLOEXEC);
    if (in < 0 || out < 0) {
        std::perror("restore_then");
        return 2;
    }
    std::vector<char> buffer(1 << 16);
    off_t at = 0;
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0; at += n)
        if (::pwrite(out, buffer.data(), static_cast<std::size_t>(n), at) != n) {
            std::perror("restore_then");
            return 2;
        }
    if (::ftruncate(out, at) != 0) {
        std::perror("restore_then");
        return 2;
    }
    ::close(in);
    ::close(out);
    ::execv(argv[3], argv + 3);
    std::perror("restore_then");
    return 2;
}

// The physical floor of a command that reads whole files: reads each file named into memory of
// its own, as zunk-cli holds the files it works on, and exits; no library beyond the C one.
// Whatever a command costs beyond this is its start-up and its own work.
//
// Usage: zunk_floor_read FILE...  exits 0, or 2 when a file cannot be read.
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    unsigned sum = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            std::perror(argv[i]);
            return 2;
        }
        const auto size = static_cast<size_t>(st.st_size);
        auto* bytes = static_cast<unsigned char*>(std::malloc(size + 1));
        size_t got = 0;
        while (bytes && got < size) {
            const ssize_t n = ::read(fd, bytes + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (!bytes || got != size) {
            std::fprintf(stderr, "%s: short read\n", argv[i]);
            return 2;
        }
        // One byte of each page looked at, so no read can be left out.
        for (size_t at = 0; at < size; at += 4096)
            sum += bytes[at];
        ::close(fd);
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}

// The physical floor of zunk-cli diff on two files of one size, when cmp -l would print other
// lines than it: compares them eight bytes at a time and prints what diff prints, one line for
// each cell of the 112 levels that differs, a count for each level, and outside the levels the
// bytes and ranges that differ with the first 1000 ranges listed. No library beyond the C one.
//
// Usage: zunk_floor_compare FIRST SECOND  exits 1 when they differ, 0 when not, 2 on trouble.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kHeader = 16;
constexpr std::uint64_t kGroupStride = 8192;
constexpr std::uint64_t kLevelSize = 336;
constexpr int kLevels = 112;
constexpr int kPerGroup = 16;
constexpr int kColumns = 28;
constexpr std::uint64_t kListed = 1000;

unsigned char* ReadAll(const char* path, std::uint64_t& size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return nullptr;
    size = std::uint64_t(st.st_size);
    auto* bytes = static_cast<unsigned char*>(std::malloc(size + 8));
    std::uint64_t got = 0;
    while (bytes && got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n <= 0)
            break;
        got += std::uint64_t(n);
    }
    ::close(fd);
    return got == size ? bytes : nullptr;
}

std::uint64_t LevelOffset(int n)
{
    return kHeader + kGroupStride * std::uint64_t((n - 1) / kPerGroup)
           + kLevelSize * std::uint64_t((n - 1) % kPerGroup);
}

bool InLevel(std::uint64_t at)
{
    if (at < kHeader)
        return false;
    const std::uint64_t group = (at - kHeader) / kGroupStride;
    const std::uint64_t inGroup = (at - kHeader) % kGroupStride / kLevelSize;
    return inGroup < kPerGroup && group * kPerGroup + inGroup < kLevels;
}

const char* Plural(std::uint64_t n, const char* one, const char* many)
{
    return n == 1 ? one : many;
}

void PrintRange(std::uint64_t from, std::uint64_t length)
{
    if (length == 1)
        std::printf("  0x%08" PRIX64 " (1 byte)\n", from);
    else
        std::printf("  0x%08" PRIX64 "-0x%08" PRIX64 " (%" PRIu64 " bytes)\n", from, from + length - 1, length);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::uint64_t size = 0;
    std::uint64_t other = 0;
    const unsigned char* a = ReadAll(argv[1], size);
    const unsigned char* b = ReadAll(argv[2], other);
    if (!a || !b || size != other)
        return 2;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    static const char kDigits[] = "0123456789ABCDEF";

    int counts[kLevels] = {};
    for (int n = 1; n <= kLevels && LevelOffset(n) + kLevelSize <= size; ++n)
        for (std::uint64_t i = 0; i < kLevelSize; ++i) {
            const std::uint64_t at = LevelOffset(n) + i;
            if (a[at] == b[at])
                continue;
            for (int half = 0; half < 2; ++half) {
                const int from = half == 0 ? a[at] >> 4 : a[at] & 0x0F;
                const int to = half == 0 ? b[at] >> 4 : b[at] & 0x0F;
                if (from == to)
                    continue;
                const int cell = int(i) * 2 + half;
                std::printf("level %d row %d column %d: %c -> %c\n", n, cell / kColumns, cell % kColumns, kDigits[from],
                            kDigits[to]);
                ++counts[n - 1];
            }
        }
    bool differ = false;
    for (int n = 1; n <= kLevels; ++n)
        if (counts[n - 1] > 0) {
            differ = true;
            std::printf("level %d: %d %s\n", n, counts[n - 1],
                        Plural(std::uint64_t(counts[n - 1]), "cell differs", "cells differ"));
        }

    // Ranges outside the levels, eight bytes at a time where they are all equal.
    std::uint64_t ranges = 0;
    std::uint64_t bytes = 0;
    std::uint64_t listedBytes = 0;
    static std::uint64_t listed[kListed][2];
    std::uint64_t at = 0;
    std::uint64_t start = 0;
    bool open = false;
    while (at < size) {
        if (!open && at + 8 <= size) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + at, 8);
            std::memcpy(&y, b + at, 8);
            if (x == y) {
                at += 8;
                continue;
            }
        }
        const bool d = a[at] != b[at] && !InLevel(at);
        if (d && !open) {
            open = true;
            start = at;
        } else if (!d && open) {
            open = false;
            if (ranges < kListed) {
                listed[ranges][0] = start;
                listed[ranges][1] = at - start;
                listedBytes += at - start;
            }
            ++ranges;
            bytes += at - start;
        }
        ++at;
    }
    if (open) {
        if (ranges < kListed) {
            listed[ranges][0] = start;
            listed[ranges][1] = at - start;
            listedBytes += at - start;
        }
        ++ranges;
        bytes += at - start;
    }
    if (ranges > 0) {
        differ = true;
        std::printf("outside the levels: %" PRIu64 " %s in %" PRIu64 " %s\n", bytes,
                    Plural(bytes, "byte differs", "bytes differ"), ranges, Plural(ranges, "range", "ranges"));
        for (std::uint64_t r = 0; r < ranges && r < kListed; ++r)
            PrintRange(listed[r][0], listed[r][1]);
        if (ranges > kListed)
            std::printf("  and %" PRIu64 " %s (%" PRIu64 " %s)\n", ranges - kListed,
                        Plural(ranges - kListed, "more range", "more ranges"), bytes - listedBytes,
                        Plural(bytes - listedBytes, "byte", "bytes"));
    }
    return std::fflush(stdout) == 0 ? (differ ? 1 : 0) : 2;
}

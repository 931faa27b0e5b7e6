// The physical floor of zunk-cli diff on two files of one size, when cmp -l would print other
// lines than it: compares them a block at a time, eight bytes at once, and prints what diff prints, one line for
// each cell of the 112 levels that differs, a count for each level, and outside the levels the
// bytes and ranges that differ with the first 1000 ranges listed. No library beyond the C one.
//
// Usage: zunk_floor_compare FIRST SECOND  exits 1 when they differ, 0 when not, 2 on trouble.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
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
    const int first = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    const int second = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat one {};
    struct stat two {};
    if (first < 0 || second < 0 || ::fstat(first, &one) != 0 || ::fstat(second, &two) != 0
        || one.st_size != two.st_size)
        return 2;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    static const char kDigits[] = "0123456789ABCDEF";

    // A block at a time, as cmp reads; the levels lie in the first one.
    constexpr std::size_t kBlock = 1 << 18;
    static unsigned char a[kBlock + 8];
    static unsigned char b[kBlock + 8];
    int counts[kLevels] = {};
    std::uint64_t ranges = 0;
    std::uint64_t bytes = 0;
    std::uint64_t listedBytes = 0;
    static std::uint64_t listed[kListed][2];
    std::uint64_t start = 0;
    bool open = false;
    const auto close = [&](std::uint64_t end) {
        open = false;
        if (ranges < kListed) {
            listed[ranges][0] = start;
            listed[ranges][1] = end - start;
            listedBytes += end - start;
        }
        ++ranges;
        bytes += end - start;
    };
    std::uint64_t base = 0;
    for (;;) {
        const ssize_t n = ::read(first, a, kBlock);
        if (n < 0 || ::read(second, b, std::size_t(n)) != n)
            return 2;
        if (n == 0)
            break;
        std::size_t i = 0;
        while (i < std::size_t(n)) {
            if (!open && i + 8 <= std::size_t(n)) {
                std::uint64_t x;
                std::uint64_t y;
                std::memcpy(&x, a + i, 8);
                std::memcpy(&y, b + i, 8);
                if (x == y) {
                    i += 8;
                    continue;
                }
            }
            const std::uint64_t at = base + i;
            const bool differs = a[i] != b[i];
            if (differs && InLevel(at)) {
                const std::uint64_t inLevels = at - kHeader;
                const int level = int(inLevels / kGroupStride) * kPerGroup + int(inLevels % kGroupStride / kLevelSize);
                const int byte = int(inLevels % kGroupStride % kLevelSize);
                for (int half = 0; half < 2; ++half) {
                    const int from = half == 0 ? a[i] >> 4 : a[i] & 0x0F;
                    const int to = half == 0 ? b[i] >> 4 : b[i] & 0x0F;
                    if (from == to)
                        continue;
                    const int cell = byte * 2 + half;
                    std::printf("level %d row %d column %d: %c -> %c\n", level + 1, cell / kColumns, cell % kColumns,
                                kDigits[from], kDigits[to]);
                    ++counts[level];
                }
            }
            const bool outside = differs && !InLevel(at);
            if (outside && !open) {
                open = true;
                start = at;
            } else if (!outside && open) {
                close(at);
            }
            ++i;
        }
        base += std::uint64_t(n);
    }
    if (open)
        close(base);
    bool differ = ranges > 0;
    for (int n = 1; n <= kLevels; ++n)
        if (counts[n - 1] > 0) {
            differ = true;
            std::printf("level %d: %d %s\n", n, counts[n - 1],
                        Plural(std::uint64_t(counts[n - 1]), "cell differs", "cells differ"));
        }
    if (ranges > 0) {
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

#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zunk {

namespace differing_runs {

inline std::uint64_t Load(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The first byte, in memory order, that is not zero in a word that is not zero.
inline std::size_t FirstNonZeroByte(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t(std::countr_zero(word)) / 8;
    else
        return std::size_t(std::countl_zero(word)) / 8;
}

// The first i from `from` on with a[i] != b[i], or n: eight bytes at a time, four words a step.
inline std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t n)
{
    std::size_t i = from;
    for (; i + 32 <= n; i += 32) {
        const std::uint64_t x0 = Load(a + i) ^ Load(b + i);
        const std::uint64_t x1 = Load(a + i + 8) ^ Load(b + i + 8);
        const std::uint64_t x2 = Load(a + i + 16) ^ Load(b + i + 16);
        const std::uint64_t x3 = Load(a + i + 24) ^ Load(b + i + 24);
        if ((x0 | x1 | x2 | x3) == 0)
            continue;
        if (x0 != 0)
            return i + FirstNonZeroByte(x0);
        if (x1 != 0)
            return i + 8 + FirstNonZeroByte(x1);
        if (x2 != 0)
            return i + 16 + FirstNonZeroByte(x2);
        return i + 24 + FirstNonZeroByte(x3);
    }
    for (; i + 8 <= n; i += 8)
        if (const std::uint64_t x = Load(a + i) ^ Load(b + i); x != 0)
            return i + FirstNonZeroByte(x);
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The first i from `from` on with a[i] == b[i], or n.
inline std::size_t FirstEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t n)
{
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        // A zero byte of the difference is an equal byte. The lowest byte this flags is exactly
        // the first zero one (a borrow only runs towards higher bytes).
        constexpr std::uint64_t kLow = 0x0101010101010101u;
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t x = Load(a + i) ^ Load(b + i);
            if (const std::uint64_t zero = (x - kLow) & ~x & kHigh; zero != 0)
                return i + FirstNonZeroByte(zero);
        }
    }
    while (i < n && a[i] != b[i])
        ++i;
    return i;
}

} // namespace differing_runs

// Calls run(offset, length) for each longest run of bytes that differ between a[0..n) and
// b[0..n), in order, offsets counted from `base`. Written by hand: memcmp says whether, not where.
template <typename Run>
void ForEachDifferingRun(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint64_t base, Run&& run)
{
    std::size_t i = differing_runs::FirstDifference(a, b, 0, n);
    while (i < n) {
        const std::size_t end = differing_runs::FirstEqual(a, b, i + 1, n);
        run(base + i, std::uint64_t(end - i));
        i = differing_runs::FirstDifference(a, b, end, n);
    }
}

} // namespace zunk

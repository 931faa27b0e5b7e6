#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zunk::bps {

// BPS's variable-length numbers: seven bits a byte, low first, the top bit set on the last byte,
// and each continuation adding one so that every number has exactly one encoding. No library
// offers this encoding.

inline void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (;;) {
        const std::uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        --value;
    }
}

inline std::size_t NumberSize(std::uint64_t value)
{
    std::size_t size = 1;
    while (value >>= 7) {
        --value;
        ++size;
    }
    return size;
}

// Reads a number at `at`, moving `at` past it. False when the bytes end first or the number
// exceeds 2^56 (nothing in a patch of a file we accept comes near it).
inline bool GetNumber(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    std::uint64_t shift = 1;
    for (int i = 0; i < 8; ++i) {
        if (at >= bytes.size())
            return false;
        const std::uint8_t byte = bytes[at++];
        value += (byte & 0x7F) * shift;
        if (byte & 0x80)
            return true;
        shift <<= 7;
        value += shift;
    }
    return false;
}

// A signed offset change: magnitude shifted left, sign in the low bit.
inline std::uint64_t EncodeDelta(std::int64_t delta)
{
    return delta < 0 ? (std::uint64_t(-delta) << 1) | 1 : std::uint64_t(delta) << 1;
}

inline std::int64_t DecodeDelta(std::uint64_t raw)
{
    const auto magnitude = std::int64_t(raw >> 1);
    return raw & 1 ? -magnitude : magnitude;
}

} // namespace zunk::bps

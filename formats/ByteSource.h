#pragma once

#include <cstdint>
#include <span>

namespace zunk {

// A file read in parts: whole-file work reads it a block at a time instead of holding it.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t Size() const = 0;
    // Fills `out` with the bytes at offset, which lie inside Size(); throws when they cannot be
    // read (the caller knows what).
    virtual void Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

} // namespace zunk

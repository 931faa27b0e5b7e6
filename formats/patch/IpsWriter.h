#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zunk {

// Makes the smallest IPS patch it can that turns source into target. Throws PatchError for a file
// over 16 MiB, which IPS cannot address.
class IpsWriter {
public:
    static std::vector<std::uint8_t> Create(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);
};

} // namespace zunk

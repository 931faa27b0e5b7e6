#pragma once

#include <cstdint>
#include <span>

namespace zunk {

// What the 16-byte iNES header at the start of a ROM file says (NES 2.0 recognised).
struct InesHeader {
    enum class Mirroring { Horizontal, Vertical, FourScreen };

    bool present = false; // the file starts with "NES" 0x1A
    bool nes20 = false;
    std::uint64_t prgSize = 0; // bytes of program ROM
    std::uint64_t chrSize = 0; // bytes of character ROM (0: the cartridge has character RAM)
    // Bank counts of 16 KiB (PRG) and 8 KiB (CHR); -1 when NES 2.0 gives the size in its
    // exponent form, which need not be a whole number of banks.
    long long prgBanks = 0;
    long long chrBanks = 0;
    int mapper = 0;
    int submapper = -1; // NES 2.0 only
    Mirroring mirroring = Mirroring::Horizontal;
    bool battery = false;
    bool trainer = false; // 512 bytes between the header and the program data

    static constexpr std::uint64_t kTrainerSize = 512;

    // Reads the first 16 bytes of a file; fewer than 16 leave `present` false.
    static InesHeader Parse(std::span<const std::uint8_t> firstBytes);
    // Where the program data starts: after the header and the trainer (0 without a header).
    std::uint64_t DataOffset() const;
};

} // namespace zunk

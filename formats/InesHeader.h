#pragma once

#include <cstdint>
#include <span>

namespace zunk {

// A size a header gives, in bytes. NES 2.0's exponent form reaches 2^63 x 7, and the sum of a
// header's sizes goes past 64 bits: counted in 128, nothing wraps.
__extension__ typedef unsigned __int128 HeaderBytes;

// What the 16-byte iNES header at the start of a ROM file says (NES 2.0 recognised).
struct InesHeader {
    enum class Mirroring { Horizontal, Vertical, FourScreen };

    // NES 2.0's exponent form of a size: 2^exponent x multiplier bytes (multiplier 1, 3, 5 or 7).
    struct ExponentForm {
        int exponent = 0;
        int multiplier = 0;
    };

    bool present = false; // the file starts with "NES" 0x1A
    bool nes20 = false;
    HeaderBytes prgSize = 0; // bytes of program ROM
    HeaderBytes chrSize = 0; // bytes of character ROM (0: the cartridge has character RAM)
    // Bank counts of 16 KiB (PRG) and 8 KiB (CHR); -1 when NES 2.0 gives the size in its
    // exponent form, which need not be a whole number of banks.
    long long prgBanks = 0;
    long long chrBanks = 0;
    ExponentForm prgForm; // set where the banks are -1
    ExponentForm chrForm;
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
    // The size of the file the header describes: header, trainer, PRG and CHR ROM.
    HeaderBytes FileSize() const;
};

} // namespace zunk

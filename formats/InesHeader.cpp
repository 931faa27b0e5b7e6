#include "formats/InesHeader.h"

#include <algorithm>

namespace zunk {

namespace {

constexpr std::uint64_t kPrgBank = 16384;
constexpr std::uint64_t kChrBank = 8192;

// NES 2.0 sizes: an upper nibble 0xF means the low byte is 2^E * (2M + 1) with E in its upper six
// bits and M in its lower two; at most 2^63 * 7, which 128 bits hold.
HeaderBytes Nes20Size(std::uint8_t low, std::uint8_t high, std::uint64_t unit, long long& banks,
                      InesHeader::ExponentForm& form)
{
    if (high == 0x0F) {
        form.exponent = low >> 2;
        form.multiplier = (low & 0x03) * 2 + 1;
        banks = -1;
        return (HeaderBytes{1} << form.exponent) * HeaderBytes(form.multiplier);
    }
    banks = (static_cast<long long>(high) << 8) | low;
    return HeaderBytes(static_cast<std::uint64_t>(banks)) * unit;
}

} // namespace

InesHeader InesHeader::Parse(std::span<const std::uint8_t> b)
{
    InesHeader h;
    if (b.size() < 16 || b[0] != 'N' || b[1] != 'E' || b[2] != 'S' || b[3] != 0x1A)
        return h;
    h.present = true;
    h.nes20 = (b[7] & 0x0C) == 0x08;
    h.mirroring = (b[6] & 0x08) ? Mirroring::FourScreen : (b[6] & 0x01) ? Mirroring::Vertical : Mirroring::Horizontal;
    h.battery = (b[6] & 0x02) != 0;
    h.trainer = (b[6] & 0x04) != 0;
    if (h.nes20) {
        h.mapper = (b[6] >> 4) | (b[7] & 0xF0) | ((b[8] & 0x0F) << 8);
        h.submapper = b[8] >> 4;
        h.prgSize = Nes20Size(b[4], b[9] & 0x0F, kPrgBank, h.prgBanks, h.prgForm);
        h.chrSize = Nes20Size(b[5], b[9] >> 4, kChrBank, h.chrBanks, h.chrForm);
        return h;
    }
    // Old dumping tools wrote their name into bytes 7..15; then byte 7 holds no mapper bits.
    const bool tailClean = std::all_of(b.begin() + 12, b.begin() + 16, [](std::uint8_t x) { return x == 0; });
    h.mapper = (b[6] >> 4) | (tailClean ? (b[7] & 0xF0) : 0);
    h.prgBanks = b[4];
    h.chrBanks = b[5];
    h.prgSize = HeaderBytes(static_cast<std::uint64_t>(h.prgBanks)) * kPrgBank;
    h.chrSize = HeaderBytes(static_cast<std::uint64_t>(h.chrBanks)) * kChrBank;
    return h;
}

std::uint64_t InesHeader::DataOffset() const
{
    if (!present)
        return 0;
    return 16 + (trainer ? kTrainerSize : 0);
}

HeaderBytes InesHeader::FileSize() const
{
    return DataOffset() + prgSize + chrSize;
}

} // namespace zunk

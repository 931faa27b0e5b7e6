#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <QString>

#include "formats/ByteRange.h"

namespace zunk {

// One patch file, read and checked whole by its format.
class ParsedPatch {
public:
    virtual ~ParsedPatch() = default;

    // The patched file. Throws PatchError when the patch cannot be applied to source.
    virtual std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> source) const = 0;
    // Every byte the patch writes, joined into runs, in order.
    virtual void ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const = 0;
    // What patch info tells of it beyond its format and size: lines ending in a line feed.
    virtual QString Describe() const = 0;
};

// A patch format. To add one, implement this and add one line to formats/patch/PatchFormats.cpp:
// the patch commands, their help and messages, and the shell's completion find it there.
class PatchFormat {
public:
    virtual ~PatchFormat() = default;

    virtual QString Name() const = 0;           // "IPS", as the reports name it
    virtual QString Extension() const = 0;      // "ips": a patch file's ending and --format's word
    virtual std::string_view Magic() const = 0; // the bytes every patch of the format starts with
    // The patch carries checksums that tell whether a file is the one it was made for.
    virtual bool ChecksItsSource() const = 0;

    // Throws PatchError for a damaged patch.
    virtual std::unique_ptr<ParsedPatch> Parse(std::span<const std::uint8_t> patch) const = 0;
    // The patch that turns source into target. Throws PatchError for files it cannot hold.
    virtual std::vector<std::uint8_t> Create(std::span<const std::uint8_t> source,
                                             std::span<const std::uint8_t> target) const = 0;
};

// "1A2B3C4D": a CRC32 as the reports show it.
inline QString CrcText(std::uint32_t crc)
{
    return QString::asprintf("%08X", unsigned{crc});
}

} // namespace zunk

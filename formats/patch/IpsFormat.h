/*
 * Describes IPS to code that works through PatchFormat, and reads and makes such patches for it.
 */
#pragma once

#include "formats/patch/PatchFormat.h"

namespace zunk {

// IPS: records of bytes at 3-byte offsets, no checksum (IpsPatch, IpsWriter).
class IpsFormat : public PatchFormat {
public:
    QString Name() const override { return QStringLiteral("IPS"); }
    QString Extension() const override { return QStringLiteral("ips"); }
    std::string_view Magic() const override { return "PATCH"; }
    // An IPS patch holds nothing to recognise its source by, so applying it cannot reliably tell a
    // wrong file.
    bool ChecksItsSource() const override { return false; }

    std::unique_ptr<ParsedPatch> Parse(std::span<const std::uint8_t> patch) const override;
    std::vector<std::uint8_t> Create(std::span<const std::uint8_t> source,
                                     std::span<const std::uint8_t> target) const override;
};

} // namespace zunk

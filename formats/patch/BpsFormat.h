#pragma once

#include "formats/patch/PatchFormat.h"

namespace zunk {

// BPS: actions over the source and the target, with the CRC32 of both (BpsPatch, BpsWriter).
class BpsFormat : public PatchFormat {
public:
    QString Name() const override { return QStringLiteral("BPS"); }
    QString Extension() const override { return QStringLiteral("bps"); }
    std::string_view Magic() const override { return "BPS1"; }
    bool ChecksItsSource() const override { return true; }

    std::unique_ptr<ParsedPatch> Parse(std::span<const std::uint8_t> patch) const override;
    std::vector<std::uint8_t> Create(std::span<const std::uint8_t> source,
                                     std::span<const std::uint8_t> target) const override;
};

} // namespace zunk

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "formats/patch/PatchFormat.h"

namespace zunk {

// The patch formats zunk-cli knows, in the order its help names them.
const std::vector<std::unique_ptr<PatchFormat>>& PatchFormats();

// The format --format names, or a file name's ending asks for (either case); null for none.
const PatchFormat* PatchFormatOfWord(const QString& word);
const PatchFormat* PatchFormatOfName(const QString& fileName);
// The format whose magic the patch starts with. Throws PatchError for none.
const PatchFormat& PatchFormatOf(std::span<const std::uint8_t> patch);

// The formats' extensions or names as a list for a sentence: "ips or bps", "IPS and BPS",
// ".ips or .bps" (each after `prefix`).
QString PatchFormatExtensions(const QString& conjunction, const QString& prefix = QString());
QString PatchFormatNames(const QString& conjunction);

} // namespace zunk

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "formats/ByteRange.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/IpsPatch.h"

namespace zunk::cli {

// A patch file of either format, recognised by its first bytes, so apply and info need not be told
// which it is. Throws PatchError for anything that is neither or is damaged.
class PatchFile {
public:
    enum class Format { Ips, Bps };

    static PatchFile Parse(std::span<const std::uint8_t> bytes);
    // The format a file name asks for by its extension (either case), if any.
    static std::optional<Format> FormatOfName(const QString& fileName);
    static std::optional<Format> FormatOfWord(const QString& word);
    static const char* FormatName(Format format);

    Format GetFormat() const { return m_format; }
    const IpsPatch& Ips() const { return *m_ips; }
    const BpsPatch& Bps() const { return *m_bps; }

    // Every byte the patch writes, joined into runs, in order.
    void ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const;
    std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> source) const;

private:
    Format m_format = Format::Ips;
    std::optional<IpsPatch> m_ips;
    std::optional<BpsPatch> m_bps;
};

} // namespace zunk::cli

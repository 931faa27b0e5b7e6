/*
 * Reads a patch in one of two formats, told apart by its first bytes, and gives both one
 * interface. Parse fills either `m_ips` or `m_bps` and sets `m_format` to match; the other members
 * rely on that pairing and use the chosen one without testing it, so the two must change together.
 */
#include "cli/PatchFile.h"

#include <algorithm>
#include <string_view>

#include <QFileInfo>

#include "formats/patch/PatchError.h"

namespace zunk::cli {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic)
{
    // The size is tested first because std::equal reads as many bytes as `magic` has, which would
    // run past the end of a shorter input.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

} // namespace

PatchFile PatchFile::Parse(std::span<const std::uint8_t> bytes)
{
    PatchFile file;
    if (StartsWith(bytes, "PATCH")) {
        file.m_format = Format::Ips;
        file.m_ips = IpsPatch::Parse(bytes);
    } else if (StartsWith(bytes, "BPS1")) {
        file.m_format = Format::Bps;
        file.m_bps = BpsPatch::Parse(bytes);
    } else {
        throw PatchError("not a patch: it starts neither with \"PATCH\" (IPS) nor with \"BPS1\" (BPS)");
    }
    return file;
}

std::optional<PatchFile::Format> PatchFile::FormatOfName(const QString& fileName)
{
    // suffix() is what follows the last dot: "hack.v2.ips" gives "ips", and a name without a dot
    // gives an empty word and so no format.
    return FormatOfWord(QFileInfo(fileName).suffix());
}

std::optional<PatchFile::Format> PatchFile::FormatOfWord(const QString& word)
{
    if (word.compare(QLatin1String("ips"), Qt::CaseInsensitive) == 0)
        return Format::Ips;
    if (word.compare(QLatin1String("bps"), Qt::CaseInsensitive) == 0)
        return Format::Bps;
    return std::nullopt;
}

const char* PatchFile::FormatName(Format format)
{
    return format == Format::Ips ? "IPS" : "BPS";
}

void PatchFile::ForEachWrittenRange(const std::function<void(const ByteRange&)>& visit) const
{
    if (m_format == Format::Bps) {
        m_bps->ForEachWrittenRange(visit);
        return;
    }
    // IPS records may come in any order and overlap: they are sorted and joined first.
    for (const ByteRange& r : m_ips->WrittenRanges())
        visit(r);
}

std::vector<std::uint8_t> PatchFile::Apply(std::span<const std::uint8_t> source) const
{
    return m_format == Format::Ips ? m_ips->Apply(source) : m_bps->Apply(source);
}

} // namespace zunk::cli

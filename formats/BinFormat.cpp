/*
 * Turns a level into its packed bytes and back; the file carries nothing else, so its length is
 * all Read checks.
 */
#include "formats/BinFormat.h"

namespace zunk {

void BinFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const
{
    const Level::Packed packed = level.ToPacked();
    files.push_back({options.fileName,
                     QByteArray(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packed.size()))});
}

void BinFormat::Read(const ImportSource& source, Level& level, QStringList&) const
{
    // Must come before the span below, which takes kPackedLevelSize bytes from a bare pointer.
    if (source.bytes.size() != kPackedLevelSize)
        throw FormatError(source.shownName,
                          QStringLiteral("%1 bytes, a level has %2").arg(source.bytes.size()).arg(kPackedLevelSize));
    const auto* data = reinterpret_cast<const std::uint8_t*>(source.bytes.constData());
    // The bytes hold no level number, so the caller's is carried over.
    level = Level::FromPacked(level.Number(), std::span<const std::uint8_t, kPackedLevelSize>(data, kPackedLevelSize));
}

} // namespace zunk

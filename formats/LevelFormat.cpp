/*
 * Supplies the defaults for a format that lacks a direction, which refuse by throwing, and a
 * Stream built on the format's own Write.
 */
#include "formats/LevelFormat.h"

namespace zunk {

void LevelFormat::Write(const Level&, const ExportOptions& options, std::vector<OutputFile>&) const
{
    throw FormatError(options.fileName, QStringLiteral("levels cannot be exported as %1").arg(Name()));
}

QByteArray LevelFormat::Stream(const std::vector<Level>& levels, const ExportOptions& options) const
{
    QByteArray all;
    for (const Level& level : levels) {
        std::vector<OutputFile> files;
        Write(level, options, files);
        // Only a level's first file reaches the stream; a level that yields none adds nothing.
        if (!files.empty())
            all += files.front().bytes;
    }
    return all;
}

void LevelFormat::Read(const ImportSource& source, Level&, QStringList&) const
{
    throw FormatError(source.shownName, QStringLiteral("levels cannot be imported from %1").arg(Name()));
}

} // namespace zunk

/*
 * Gives formats their default behaviour: Write and Read refuse with an error that names the
 * format, so a format overrides just the directions it supports, and Stream is built on Write.
 */
#include "formats/LevelFormat.h"

namespace zunk {

bool LevelFormat::Write(const Level&, const ExportOptions& options, std::vector<OutputFile>&, FormatError& error) const
{
    error = FormatError(options.fileName, QStringLiteral("levels cannot be exported as %1").arg(Name()));
    return false;
}

QByteArray LevelFormat::Stream(const std::vector<Level>& levels, const ExportOptions& options) const
{
    QByteArray all;
    for (const Level& level : levels) {
        // A fresh list for each level makes front() that level's own file; shared files after it
        // are not streamed.
        std::vector<OutputFile> files;
        FormatError error;
        if (Write(level, options, files, error) && !files.empty())
            all += files.front().bytes;
    }
    return all;
}

bool LevelFormat::Read(const ImportSource& source, Level&, FormatError& error, QStringList&) const
{
    error = FormatError(source.shownName, QStringLiteral("levels cannot be imported from %1").arg(Name()));
    return false;
}

} // namespace zunk

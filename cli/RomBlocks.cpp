/*
 * Opens a ROM file read-only and hands out blocks of it, turning each failed check or read into a
 * CommandFailure under the shown name. The constructor takes the file's length once, and later
 * reads go through the handle it keeps.
 */
#include "cli/RomBlocks.h"

#include <filesystem>
#include <string>

#include <QFile>

#include "cli/CommandFailure.h"
#include "files/FsPath.h"
#include "files/RegularInput.h"

namespace zunk::cli {

RomBlocks::RomBlocks(const QString& path, const QString& shownName) : m_shownName(shownName)
{
    if (const NotRegular kind = NotRegularAt(FsPath(path)); kind != NotRegular::No)
        throw CommandFailure(shownName, QString::fromStdString(NotRegularText(kind)));
    std::string reason;
    m_file = OpenPlatformRomFile(FsPath(path), reason, RomFileAccess::ReadOnly);
    if (!m_file)
        throw CommandFailure(shownName,
                             QString::fromStdString(reason.empty() ? "The file could not be opened." : reason));
    RomFileState state;
    if (const Status st = m_file->State(state); !st.ok())
        throw CommandFailure::FromStore(shownName, st);
    m_size = state.length;
}

void RomBlocks::Read(std::uint64_t offset, std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    if (const Status st = m_file->ReadAt(offset, out, got); !st.ok())
        throw CommandFailure::FromStore(m_shownName, st);
    // ReadAt can report success with fewer bytes than asked for, so the count is checked apart
    // from the status. The size in the message is the one taken at opening.
    if (got < out.size())
        throw CommandFailure(m_shownName,
                             QStringLiteral("the file became shorter while it was read (it had %1 bytes)").arg(m_size));
}

} // namespace zunk::cli

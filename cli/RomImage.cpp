/*
 * Reads and writes the levels and raw bytes of one open ROM file, turning failed store calls into
 * CommandFailure under the shown name. The constructor takes the length once; the level checks and
 * the CRC loop go by that stored value. ReadLevel and WriteLevel both pass RequireLevel before
 * they touch the file.
 */
#include "cli/RomImage.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QFile>

#include "cli/CommandFailure.h"
#include "files/FsPath.h"
#include "files/RegularInput.h"
#include "formats/Crc32.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

RomImage::RomImage(const QString& path, const QString& shownName, RomFileAccess access) : m_shownName(shownName)
{
    // Said here in the command's words; the store looks again as it opens the file.
    if (const NotRegular kind = NotRegularAt(FsPath(path)); kind != NotRegular::No)
        throw CommandFailure(shownName, QString::fromStdString(NotRegularText(kind)));
    if (!m_file.Open(FsPath(path), access))
        throw CommandFailure(shownName, QString::fromStdString(m_file.LastOpenFailure()));
    if (const Status st = m_file.Length(m_length); !st.ok())
        throw CommandFailure::FromStore(shownName, st);
}

RomImage::~RomImage() = default;

FileIdentity RomImage::Identity() const
{
    // When the store has no identity to give, a default FileIdentity is returned instead of an
    // error.
    return m_file.Identity().value_or(FileIdentity{});
}

bool RomImage::HoldsLevel(int number) const
{
    // A level may end exactly at the end of the file: 336 bytes at offset 1000 need a length of at
    // least 1336.
    return static_cast<std::uint64_t>(LevelOffset(number)) + kPackedLevelSize <= m_length;
}

void RomImage::RequireLevel(int number) const
{
    // The message gives first and last byte inclusive, hence the - 1: 336 bytes at offset 1000
    // read as "bytes 1000 to 1335".
    if (!HoldsLevel(number))
        throw CommandFailure(
            m_shownName, QStringLiteral("level %1 lies beyond the end of the file (bytes %2 to %3; the file has %4)")
                             .arg(number)
                             .arg(LevelOffset(number))
                             .arg(LevelOffset(number) + kPackedLevelSize - 1)
                             .arg(m_length));
}

Level RomImage::ReadLevel(int number) const
{
    RequireLevel(number);
    Level::Packed packed{};
    if (const Status st = m_file.ReadLevel(number, packed); !st.ok())
        throw CommandFailure::FromStore(m_shownName, st);
    return Level::FromPacked(number, packed);
}

QByteArray RomImage::ReadBytes(std::uint64_t offset, std::uint64_t size) const
{
    // The range is not checked against m_length here, unlike a level's; the buffer starts as
    // zeros.
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    const std::span<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                      static_cast<std::size_t>(bytes.size()));
    if (const Status st = m_file.ReadBlock(offset, out); !st.ok())
        throw CommandFailure::FromStore(m_shownName, st);
    return bytes;
}

std::uint32_t RomImage::Crc32From(std::uint64_t offset) const
{
    std::vector<std::uint8_t> block(1 << 16);
    std::uint32_t crc = 0;
    // Each block's CRC is carried into the next, so memory stays at 64 KiB whatever the file's
    // size. The last block is cut to what is left: 100000 bytes from offset 16 are read as 65536
    // and 34448. An offset at or past the end skips the loop and gives 0.
    while (offset < m_length) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), m_length - offset));
        const std::span<std::uint8_t> part(block.data(), size);
        if (const Status st = m_file.ReadBlock(offset, part); !st.ok())
            throw CommandFailure::FromStore(m_shownName, st);
        crc = Crc32(crc, part);
        offset += size;
    }
    return crc;
}

void RomImage::WriteLevel(const Level& level)
{
    // Refusing a level beyond the length taken at opening keeps this write from making the file
    // longer.
    RequireLevel(level.Number());
    // The store's block write, as the editor's Save makes it: exactly the level's bytes.
    if (const Status st = m_file.WriteLevel(level.Number(), level.ToPacked()); !st.ok())
        throw CommandFailure::FromStore(m_shownName, st,
                                        QStringLiteral("level %1 was not written: ").arg(level.Number()));
}

void RomImage::DeferFlushes()
{
    m_file.SetFlushDeferred(true);
}

void RomImage::Flush()
{
    if (const Status st = m_file.Flush(); !st.ok())
        throw CommandFailure::FromStore(m_shownName, st);
}

} // namespace zunk::cli

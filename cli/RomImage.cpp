#include "cli/RomImage.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QFile>

#include "cli/CommandFailure.h"
#include "formats/Crc32.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"
#include "level/mdl_init.h"
#include "resources/FsPath.h"

namespace zunk::cli {

namespace {

QString FromStatus(const Status& status)
{
    return QString::fromStdString(status.reason());
}

} // namespace

RomImage::RomImage(const QString& path, const QString& shownName) : m_shownName(shownName)
{
    InitLevelOffsets();
    if (!OpenRomFile(FsPath(path)))
        throw CommandFailure(shownName, QString::fromStdString(LastOpenFailure()));
    if (const Status st = RomFileLength(m_length); !st.ok()) {
        CloseRomFile();
        throw CommandFailure(shownName, FromStatus(st));
    }
    BindCurLevel(&m_curLevel);
}

RomImage::~RomImage()
{
    SetRomFlushDeferred(false);
    BindCurLevel(nullptr);
    CloseRomFile();
}

FileIdentity RomImage::Identity() const
{
    return RomFileIdentity().value_or(FileIdentity{});
}

bool RomImage::HoldsLevel(int number) const
{
    return static_cast<std::uint64_t>(LevelOffsets[static_cast<std::size_t>(number)]) + kPackedLevelSize <= m_length;
}

void RomImage::RequireLevel(int number) const
{
    if (!HoldsLevel(number))
        throw CommandFailure(
            m_shownName, QStringLiteral("level %1 lies beyond the end of the file (bytes %2 to %3; the file has %4)")
                             .arg(number)
                             .arg(LevelOffsets[static_cast<std::size_t>(number)])
                             .arg(LevelOffsets[static_cast<std::size_t>(number)] + kPackedLevelSize - 1)
                             .arg(m_length));
}

Level RomImage::ReadLevel(int number) const
{
    RequireLevel(number);
    Level::Packed packed{};
    if (const Status st =
            ReadRomBlock(static_cast<std::uint64_t>(LevelOffsets[static_cast<std::size_t>(number)]), packed);
        !st.ok())
        throw CommandFailure(m_shownName, FromStatus(st));
    return Level::FromPacked(number, packed);
}

QByteArray RomImage::ReadBytes(std::uint64_t offset, std::uint64_t size) const
{
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    const std::span<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (const Status st = ReadRomBlock(offset, out); !st.ok())
        throw CommandFailure(m_shownName, FromStatus(st));
    return bytes;
}

std::uint32_t RomImage::Crc32From(std::uint64_t offset) const
{
    std::vector<std::uint8_t> block(1 << 16);
    std::uint32_t crc = 0;
    while (offset < m_length) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), m_length - offset));
        const std::span<std::uint8_t> part(block.data(), size);
        if (const Status st = ReadRomBlock(offset, part); !st.ok())
            throw CommandFailure(m_shownName, FromStatus(st));
        crc = Crc32(crc, part);
        offset += size;
    }
    return crc;
}

void RomImage::WriteLevel(const Level& level)
{
    RequireLevel(level.Number());
    // Through the store's own load and save, as the editor's Save does: exactly the level's bytes.
    m_curLevel = static_cast<std::int16_t>(level.Number());
    if (const Status st = LoadLevel(); !st.ok())
        throw CommandFailure(m_shownName, FromStatus(st));
    std::copy(level.AllCells().begin(), level.AllCells().end(), LevelTiles.begin());
    if (const Status st = SaveLevel(); !st.ok())
        throw CommandFailure(m_shownName,
                             QStringLiteral("level %1 was not written: ").arg(level.Number()) + FromStatus(st));
}

void RomImage::DeferFlushes()
{
    SetRomFlushDeferred(true);
}

void RomImage::Flush()
{
    if (const Status st = FlushRomFile(); !st.ok())
        throw CommandFailure(m_shownName, FromStatus(st));
}

} // namespace zunk::cli

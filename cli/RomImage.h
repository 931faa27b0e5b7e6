#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "level/Level.h"
#include "level/RomFile.h"
#include "level/RomFileHandle.h"

namespace zunk::cli {

// A ROM file of one command, opened as the level store opens one (never created; a file that can
// only be read is opened read-only) or, for a command that only reads it, read-only; closed again
// when this goes. Anything but a regular file is refused unopened.
class RomImage {
public:
    // Throws CommandFailure when the file cannot be opened.
    RomImage(const QString& path, const QString& shownName, RomFileAccess access);
    ~RomImage();
    RomImage(const RomImage&) = delete;
    RomImage& operator=(const RomImage&) = delete;

    const QString& ShownName() const { return m_shownName; }
    // The file opened (device and inode; volume and file ID on Windows).
    FileIdentity Identity() const;
    std::uint64_t Length() const { return m_length; }

    // The level lies wholly inside the file.
    bool HoldsLevel(int number) const;
    // Throws CommandFailure when the level does not lie wholly inside the file.
    void RequireLevel(int number) const;
    Level ReadLevel(int number) const;
    // Bytes [offset, offset + size), zeros past the end.
    QByteArray ReadBytes(std::uint64_t offset, std::uint64_t size) const;
    // CRC32 of the bytes from offset to the end of the file.
    std::uint32_t Crc32From(std::uint64_t offset) const;
    // Writes the level's 336 bytes as the store does (one write, flushed unless DeferFlushes was
    // called); throws CommandFailure.
    void WriteLevel(const Level& level);
    // From now on WriteLevel leaves the flush to Flush, so that many levels cost one.
    void DeferFlushes();
    // Forces every level written so far to the disk; throws CommandFailure.
    void Flush();

private:
    QString m_shownName;
    RomFile m_file;
    std::uint64_t m_length = 0;
};

} // namespace zunk::cli

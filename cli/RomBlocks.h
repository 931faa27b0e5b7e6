#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "formats/ByteSource.h"
#include "level/RomFileHandle.h"

namespace zunk::cli {

// A ROM file opened read-only as the level store opens one (never created; anything but a regular
// file refused unopened), read in blocks. Several may be open at once: diff reads two side by side.
class RomBlocks final : public ByteSource {
public:
    // Throws CommandFailure when the file cannot be opened.
    RomBlocks(const QString& path, const QString& shownName);

    const QString& ShownName() const { return m_shownName; }
    std::uint64_t Size() const override { return m_size; }
    // Throws CommandFailure, also when the file has become shorter since it was opened.
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    QString m_shownName;
    std::unique_ptr<RomFileHandle> m_file;
    std::uint64_t m_size = 0;
};

} // namespace zunk::cli

// The editor's one ROM file: a RomFile for the whole process behind the store's free functions.

#include <array>

#include "level/RomFile.h"

namespace zunk {

RomFile& ProcessRomFile()
{
    static RomFile file;
    return file;
}

} // namespace zunk

bool OpenRomFile(const std::filesystem::path& path)
{
    return zunk::ProcessRomFile().Open(path);
}

std::uint8_t ReadRomByte(std::uint64_t offset)
{
    std::array<std::uint8_t, 1> byte{};
    (void)zunk::ProcessRomFile().ReadBlock(offset, byte);
    return byte[0];
}

zunk::Status WriteRomByte(std::uint64_t offset, std::uint8_t value)
{
    const std::array<std::uint8_t, 1> byte{value};
    return zunk::ProcessRomFile().WriteBlock(offset, byte);
}

void CloseRomFile()
{
    zunk::ProcessRomFile().Close();
}

/*
 * Builds the list of custom properties for an exported map from the level and the export options.
 */
#include "formats/tiled/TiledMapProperties.h"

#include "formats/LevelOrigin.h"

namespace zunk {

std::vector<TiledMapProperties::Property> TiledMapProperties::Of(const Level& level, const ExportOptions& options)
{
    // The ROM's CRC32 is zero-padded to eight digits, then upper-cased: 0x1a2b becomes "00001A2B".
    // TiledMap holds the other three by these names.
    return {
        {QStringLiteral("level"), QStringLiteral("int"), level.Number()},
        {QStringLiteral("rom-crc32"), QStringLiteral("string"),
         QStringLiteral("%1").arg(options.romCrc32, 8, 16, QLatin1Char('0')).toUpper()},
        {QStringLiteral("level-crc32"), QStringLiteral("string"), LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(level))},
        {QStringLiteral("level-base"), QStringLiteral("string"), LevelOrigin::BaseText(level)},
    };
}

} // namespace zunk

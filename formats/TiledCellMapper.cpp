/*
 * Resolves each gid in row-major order and writes its code to the level; a gid the resolver
 * refuses ends the walk by throwing, with the cells before it already written.
 */
#include "formats/TiledCellMapper.h"

namespace zunk {

void TiledCellMapper::Map(const std::vector<std::uint32_t>& gids, const TiledGidResolver& resolver,
                          const PlaceOf& placeOf, Level& level)
{
    for (int index = 0; index < kCellCount; ++index) {
        int code = 0;
        QString reason;
        // With 28 columns, index 30 is reported as row 1, column 2, both counted from 0.
        if (!resolver.Resolve(gids[static_cast<std::size_t>(index)], code, reason))
            throw placeOf(
                index, QStringLiteral("row %1, column %2: %3").arg(index / kColumns).arg(index % kColumns).arg(reason));
        level.SetCell(index / kColumns, index % kColumns, code);
    }
}

} // namespace zunk

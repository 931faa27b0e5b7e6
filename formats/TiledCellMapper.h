#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/FormatError.h"
#include "formats/Level.h"
#include "formats/TiledGidResolver.h"

namespace zunk {

// Turns a layer's 672 gids into the level's cells, row-major; the first cell that cannot be a
// tile code is thrown as a FormatError at its place, naming its row and column.
class TiledCellMapper {
public:
    // Where cell `index` was written in the file.
    using PlaceOf = std::function<FormatError(int index, const QString& message)>;

    static void Map(const std::vector<std::uint32_t>& gids, const TiledGidResolver& resolver, const PlaceOf& placeOf,
                    Level& level);
};

} // namespace zunk

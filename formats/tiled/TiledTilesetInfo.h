#pragma once

#include <cstdint>

#include <QString>

namespace zunk {

// What the map reader needs to know of a tileset: where its gids start, how many tiles it has
// and whether it is ZUNK's tile code set (it carries the marker property).
struct TiledTilesetInfo {
    std::uint32_t firstGid = 0;
    QString name;
    int tileCount = 0;
    bool zunk = false;
};

} // namespace zunk

#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "formats/tiled/TiledTilesetInfo.h"

namespace zunk {

// Maps a cell's gid to its tile code: through the tileset whose range holds it (the largest
// first gid not above it), which must be ZUNK's, with a tile id 0..15 and no flip bits.
class TiledGidResolver {
public:
    // The four high bits of a gid: flipped horizontally, vertically, diagonally, rotated 120°.
    static constexpr std::uint32_t kFlippedHorizontally = 0x80000000u;
    static constexpr std::uint32_t kFlippedVertically = 0x40000000u;
    static constexpr std::uint32_t kFlippedDiagonally = 0x20000000u;
    static constexpr std::uint32_t kRotatedHexagonal = 0x10000000u;
    static constexpr std::uint32_t kFlipBits = 0xF0000000u;

    // What a gid's flip bits did to its tile, as Tiled draws it: "rotated 90° clockwise (Tiled's
    // Z)"; empty for none.
    static QString Turned(std::uint32_t gid);

    // The most tilesets a map may name. Cells use at most 672 of them, and Tiled keeps one
    // entry per tileset a user added; a thousand is past any real map, yet each read is cheap.
    static constexpr int kMaxTilesets = 1024;

    void Add(const TiledTilesetInfo& tileset);
    int Count() const { return static_cast<int>(m_tilesets.size()); }

    // The tile code of `gid`. Throws FormatError, without a place, for an empty cell, a flipped or
    // rotated tile (told as what was done to it), a gid in no tileset, a tileset that is not
    // ZUNK's or a tile id above 15.
    int Resolve(std::uint32_t gid) const;

private:
    std::vector<TiledTilesetInfo> m_tilesets;
};

} // namespace zunk

#pragma once

#include <map>
#include <utility>

#include <QString>

#include "formats/LevelFormat.h"
#include "formats/TiledTilesetInfo.h"

namespace zunk {

// The external tilesets one map refers to: found relative to the map's folder, TSX or JSON by
// their content, read only from regular files (a folder, device, pipe or socket is refused
// without reading from it). Each distinct file is read and parsed once however often the map
// names it, and the distinct files together are held to a budget of bytes. Failures are thrown
// as FormatError naming the tileset's own file; nothing of a file that is not a tileset (its
// root element, its JSON members) is quoted.
class TiledTilesetFiles {
public:
    static constexpr qint64 kMaxSize = 1 << 20;
    // Sixteen of the largest tilesets: far more than a map needs, little enough to read in a blink.
    static constexpr qint64 kMaxTotalSize = qint64(16) << 20;

    // Files read are added to `map.alsoRead` when it is set.
    explicit TiledTilesetFiles(const ImportSource& map) : m_map(map) {}

    // The tileset `source` names (as the map gives it); its first gid is the caller's to set.
    TiledTilesetInfo Load(const QString& source);

private:
    const ImportSource& m_map;
    std::map<std::pair<std::uint64_t, std::uint64_t>, TiledTilesetInfo> m_read; // by device and file
    qint64 m_bytesRead = 0;
};

} // namespace zunk

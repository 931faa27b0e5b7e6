#pragma once

#include <map>
#include <utility>

#include <QString>

#include "formats/FormatError.h"
#include "formats/LevelFormat.h"
#include "formats/SideFiles.h"
#include "formats/tiled/TiledTilesetInfo.h"

namespace zunk {

// The external tilesets the maps of one import refer to, kept with the import's side files:
// found relative to each map's folder, TSX or JSON by their content. Each distinct file is
// parsed once however often the maps name it, and the distinct files together are held to a
// budget of bytes. Failures are thrown as FormatError naming the tileset's own file; nothing of
// a file that is not a tileset (its root element, its JSON members) is quoted.
class TiledTilesetFiles {
public:
    static constexpr qint64 kMaxSize = 1 << 20;
    // Sixteen of the largest tilesets: far more than maps need, little enough to read in a blink.
    static constexpr qint64 kMaxTotalSize = qint64(16) << 20;

    // The tileset `source` names in `map`, read through `files`; its first gid is the caller's to set.
    TiledTilesetInfo Load(SideFiles& files, const ImportSource& map, const QString& source);

    // `failure` of a tileset file as a whole (it has no line of its own) with the place in the
    // map that names the file, "(maps/a.tmx:3:2 names it)", so the reference can be found.
    static FormatError NamedAt(const FormatError& failure, const FormatError& reference);

private:
    std::map<std::pair<std::uint64_t, std::uint64_t>, TiledTilesetInfo> m_read; // by device and file
    qint64 m_bytesRead = 0;
};

} // namespace zunk

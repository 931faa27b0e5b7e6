#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "formats/tiled/TiledJsonPlace.h"
#include "formats/tiled/TiledTilesetInfo.h"
#include "level/Level.h"

namespace zunk {

// Where something is in a map file: the line and column the XML reader gave, or in a JSON map
// the path to the value, looked up in the text only when a message names it (each look-up is a
// scan of the text, and a map may have thousands of places nobody asks about).
struct TiledPlace {
    int line = 0; // 0: not known
    int column = 0;
    std::optional<TiledJsonPlace::Path> path;
};

// Where a cell of an XML map is: kept for each of a layer's cells, so as small as it can be.
struct TiledCellPlace {
    int line = 0;
    int column = 0;
};

// Something read that cannot be part of a level, told only if it matters to the level.
struct TiledFault {
    TiledPlace place;
    QString message;
};

// A cell whose value is no tile number, told among the level's other bad cells.
struct TiledCellFault {
    int index = 0; // row-major, in the layer's own width
    QString reason;
};

// How a layer, or a group holding it, says it is drawn: what can make Tiled show a level
// somewhere else than its cells are, or not at all.
struct TiledDrawing {
    QString owner; // how messages name it: "layer 'level'", "group 'g'", "layers[0] 'level'"
    TiledPlace place;
    double offsetX = 0;
    double offsetY = 0;
    double opacity = 1;
    bool visible = true;
    std::optional<TiledFault> fault; // one of these that is no number
};

// A tile layer as a map stores it, before anyone asks whether it fits a level.
struct TiledTileLayer {
    QString name;
    QString path; // in a JSON map, "layers[1].layers[0]"; an XML map names a layer by its name only
    TiledPlace place;
    std::optional<TiledFault> sizeFault; // a width or height that is no whole number
    int width = kColumns;                // as the layer says, or the level's when it says nothing
    int height = kRows;
    bool hasData = false;
    std::optional<TiledPlace> chunks;       // where its data is in chunks, as an infinite map's
    std::vector<TiledFault> dataFaults;     // why the data could not be decoded (a CSV may have several bad rows)
    TiledPlace dataPlace;                   // of the data as a whole
    std::vector<std::uint32_t> gids;        // as stored, row-major
    std::vector<TiledCellFault> cellFaults; // of gids that stand for a value no number, in their order
    // Where each cell is: one place each, or none (then the data's place stands for all, or in a
    // JSON array, cell i is its element i).
    std::vector<TiledCellPlace> cellPlaces;
    bool cellsInArray = false;
    // The layer's own drawing, then that of each group around it, the innermost first.
    std::vector<TiledDrawing> drawing;
};

// An object or image layer: a level ignores it, and says so.
struct TiledOtherLayer {
    QString kind; // "object layer" or "image layer"
    QString name;
    QString path; // as TiledTileLayer's
    TiledPlace place;
};

// A Tiled map as its reader found it, in neither format's terms, for TiledLevelRules to judge.
struct TiledMap {
    QString shownName;   // how messages name the file
    QByteArray jsonText; // a JSON map's text, in which paths are found

    bool infinite = false;
    std::optional<TiledFault> sizeFault; // the map's width or height is missing or no whole number
    int width = 0;
    int height = 0;
    TiledPlace infinitePlace;
    TiledPlace widthPlace;
    TiledPlace heightPlace;
    TiledPlace layersPlace;

    // The map properties an export writes to say where the map came from, as stored, when there.
    struct Property {
        QString value;
        TiledPlace place;
    };
    std::optional<Property> levelProperty; // "level"
    std::optional<Property> levelCrc32;    // "level-crc32"
    std::optional<Property> levelBase;     // "level-base"

    std::vector<TiledTilesetInfo> tilesets; // in the map's order, each with its first gid
    std::vector<TiledTileLayer> tileLayers; // in the order of the file, groups flattened
    std::vector<TiledOtherLayer> otherLayers;
};

} // namespace zunk

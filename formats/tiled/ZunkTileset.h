#pragma once

#include <QByteArray>
#include <QString>

#include "level/CellSize.h"
#include "level/LevelLayout.h"
#include "resources/Pixels.h"
#include "resources/TileLooks.h"

namespace zunk {

// ZUNK's tileset for Tiled in one look: 16 tiles of 16 x 16 pixels in one row, tile id = tile
// code, each carrying its meaning; the marker property tells the map reader it is ours.
class ZunkTileset {
public:
    static constexpr int kTileCount = 16;
    // Tileset property (bool, true) that marks ZUNK's tileset, whatever its name or file.
    static constexpr char kMarkerProperty[] = "zunk-tile-codes";

    explicit ZunkTileset(TileLook look) : m_look(look) {}

    TileLook Look() const { return m_look; }
    QString Name() const;                             // zunk-plain, zunk-symbols, zunk-codes
    QString LookName() const;                         // plain, symbols, codes
    QString ImageFileName() const;                    // zunk-plain.png
    QString FileName(const QString& extension) const; // zunk-plain.tsx, zunk-plain.tsj

    // The 16 pictures of the look side by side (256 x 16), from the shared images.
    Pixels Image() const;
    // That picture as PNG, encoded on first use in the process and kept. Throws FormatError
    // naming the picture's file when it cannot be encoded.
    QByteArray ImagePng() const;

private:
    TileLook m_look;
};

} // namespace zunk

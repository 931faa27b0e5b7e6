#pragma once

#include <cstdint>
#include <vector>

#include "formats/picture/LevelAtlas.h"
#include "formats/picture/PaletteRows.h"
#include "level/CellSize.h"
#include "level/Level.h"
#include "resources/TileLooks.h"

namespace zunk {

// The picture LevelAtlas::Draw makes, pixel for pixel, as palette indices made one row at a time:
// zunk-cli render writes it without ever holding it, at a byte a pixel or less where the drawn
// picture takes four. The palette is the background, the numbers' colour, then every colour of
// the look's tile pictures in the order met.
class AtlasRows final : public PaletteRows {
public:
    AtlasRows(const LevelAtlas& layout, const std::vector<Level>& levels, TileLook look);

    // False when the look's pictures have too many colours for a palette; the picture is then
    // only to be had from LevelAtlas::Draw.
    bool Fits() const { return m_fits; }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    const QList<Rgb>& Palette() const override { return m_palette; }
    void Row(int y, std::uint8_t* indices) const override;
    // A grid's line is a row of its own, and so is the row under it.
    bool RepeatsRowAbove(int y) const override
    {
        return y % m_scale != 0 && !(m_layout.Grid() && (m_layout.GridRow(y) || m_layout.GridRow(y - 1)));
    }

private:
    std::uint8_t IndexOf(Rgb colour);

    LevelAtlas m_layout;
    int m_scale;
    int m_width;
    int m_height;
    int m_count;
    int m_cell; // a cell's side before scaling
    bool m_fits = true;
    QList<Rgb> m_palette;
    // Each tile picture's rows already enlarged: row r of code c is the m_cell * scale indices
    // from (c * m_cell + r) * m_cell * scale.
    std::vector<std::uint8_t> m_tiles;
    std::vector<Level> m_levels;
};

} // namespace zunk

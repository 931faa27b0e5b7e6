#pragma once

#include <cstdint>

#include <QList>

#include "resources/Pixels.h"

namespace zunk {

// A picture of palette indices that makes any of its rows on request, so it can be written without
// ever being held whole. Rows are asked for from several threads at once: Row() must only read.
class PaletteRows {
public:
    virtual ~PaletteRows() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The colours the indices stand for, opaque; at most 256.
    virtual const QList<Rgb>& Palette() const = 0;
    // Writes the Width() indices of row y (0 at the top), each below Palette().size().
    virtual void Row(int y, std::uint8_t* indices) const = 0;
    // True when row y (above 0) is row y - 1 again, as the rows of an enlarged picture are: the
    // writer then reuses the row it made instead of asking for it.
    virtual bool RepeatsRowAbove(int y) const
    {
        (void)y;
        return false;
    }
};

} // namespace zunk

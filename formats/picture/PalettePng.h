#pragma once

#include <QByteArray>
#include <QString>

#include "formats/picture/PaletteRows.h"

namespace zunk {

// A palette PNG of a picture made row by row. The smallest bit depth the palette allows (1, 2, 4
// or 8), each row filtered as None or Up, whichever leaves the smaller sum of bytes, and the rows
// deflated in bands of a fixed size, several bands at once: each band ends on a byte boundary, so
// the bands joined make the one zlib stream the file holds. The bands depend on the width alone,
// so the file is the same byte for byte whatever the number of threads.
class PalettePng {
public:
    struct Options {
        int zlibLevel = 2; // chosen by measurement: the atlas's time and size are both near their best
        // zlib's memory level (1..9): its tables' size. Chosen by measurement too: on the atlas,
        // tables of a quarter of zlib's default size deflate a tenth faster, the file 0.2% larger.
        int zlibMemory = 6;
        int threads = 0; // 0: one for each processor this process may use
    };

    // Throws FormatError, without a place, for an empty picture, a palette of 0 or more than 256
    // colours, or when zlib or memory fails.
    static QByteArray Encode(const PaletteRows& rows, const Options& options);
    static QByteArray Encode(const PaletteRows& rows) { return Encode(rows, Options{}); }
};

} // namespace zunk

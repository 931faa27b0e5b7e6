#pragma once

#include <QByteArrayView>

#include "resources/Pixels.h"

namespace zunk {

// An XPM picture's pixels, the text form every tile picture is kept in. Written here because no
// library below Qt's image classes reads XPM, and the tile pictures use a small part of it: a
// header of width, height, colour count and characters a pixel, then colours given as "c #RRGGBB",
// then the rows. A null picture for anything else (named or transparent colours, a pixel of no
// listed colour, rows missing or short), so a picture is either read exactly or not at all.
Pixels ReadXpm(QByteArrayView text);

} // namespace zunk

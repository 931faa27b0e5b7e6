#pragma once

#include <QImage>
#include <QString>

namespace zunk {

// A tile picture by its resource path, read as the XPM every tile picture is: letting the reader
// guess the format would load and ask every image plugin first. Null when the path holds no
// readable XPM.
QImage LoadTileImage(const QString& path);

// The same picture as cells are drawn from it, in the editor and in zunk-cli's pictures: RGB32,
// so a cell is a copy of rows, and a black cell where the path holds no picture, so what is drawn
// keeps its size. `missing`, when given, tells which it was.
QImage LoadTileCell(const QString& path, bool* missing = nullptr);

} // namespace zunk

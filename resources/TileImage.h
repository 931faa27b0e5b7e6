#pragma once

#include <QImage>
#include <QString>

namespace zunk {

// A tile picture by its resource path, read as the XPM every tile picture is: letting the reader
// guess the format would load and ask every image plugin first. Null when the path holds no
// readable XPM.
QImage LoadTileImage(const QString& path);

} // namespace zunk

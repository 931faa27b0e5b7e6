#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zunk {

// Streaming Zstandard decompression with a hard limit on the output and on the window a frame
// may ask for, so a small input can make neither a large output buffer nor a window above 8 MiB.
class BoundedZstd {
public:
    // Decompresses every frame of `input`. Throws FormatError, without a place and its message to
    // follow "the data", when the data is damaged or cut short, asks for a window above 8 MiB,
    // or decompresses to more than `limit` bytes (decompression stops there).
    static QByteArray Decompress(QByteArrayView input, qsizetype limit);
};

} // namespace zunk

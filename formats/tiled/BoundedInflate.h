#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zunk {

// zlib's inflate with a hard limit on the output: the buffer is never larger than the limit
// plus one byte, so a few bytes of input that would inflate to gigabytes cost no more memory.
class BoundedInflate {
public:
    enum class Container { Zlib, Gzip };

    // Inflates one whole stream of `input`. Throws FormatError, without a place and its message
    // to follow "the data", when it is damaged, ends before its stream does, has bytes after it,
    // or inflates to more than `limit` bytes (inflating stops there).
    static QByteArray Inflate(QByteArrayView input, Container container, qsizetype limit);
};

} // namespace zunk

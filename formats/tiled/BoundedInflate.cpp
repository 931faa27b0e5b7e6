/*
 * Inflates one stream in memory into a buffer sized from the limit, releases zlib's state, and
 * only then turns the result into bytes or a FormatError.
 */
#include "formats/tiled/BoundedInflate.h"

#include <zlib.h>

#include "formats/FormatError.h"

namespace zunk {

QByteArray BoundedInflate::Inflate(QByteArrayView input, Container container, qsizetype limit)
{
    z_stream stream{};
    // 15 + 16 accepts a gzip header and trailer only; plain 15 a zlib one only.
    const int windowBits = container == Container::Gzip ? 15 + 16 : 15;
    if (inflateInit2(&stream, windowBits) != Z_OK)
        throw FormatError(QString(), QStringLiteral("cannot start inflating"));
    // The spare byte tells full from too much: with a limit of 100, 100 bytes leave room for
    // inflate to reach the stream's end, while a 101st proves the excess.
    QByteArray buffer(limit + 1, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());

    int rc = Z_OK;
    // Cut-off input cannot loop forever: a call that makes no progress returns Z_BUF_ERROR.
    while (rc == Z_OK && stream.avail_out > 0)
        rc = inflate(&stream, Z_NO_FLUSH);
    const qsizetype produced = buffer.size() - static_cast<qsizetype>(stream.avail_out);
    const QString zlibMessage = stream.msg ? QString::fromLatin1(stream.msg) : QString();
    const uInt left = stream.avail_in;
    inflateEnd(&stream);

    // Tested before rc, since a stream of exactly limit + 1 bytes can also finish with
    // Z_STREAM_END.
    if (produced > limit)
        throw FormatError(QString(), QStringLiteral("inflates to more than %1 bytes").arg(limit));
    if (rc == Z_STREAM_END) {
        // A second gzip member counts as left-over bytes too.
        if (left != 0)
            throw FormatError(QString(), QStringLiteral("has %1 bytes after its end").arg(left));
        buffer.truncate(produced);
        return buffer;
    }
    if (rc == Z_BUF_ERROR || rc == Z_OK)
        throw FormatError(QString(), QStringLiteral("ends too soon"));
    // Z_NEED_DICT also lands here, without a zlib message, as "zlib error 2".
    throw FormatError(QString(),
                      QStringLiteral("is damaged (%1)")
                          .arg(zlibMessage.isEmpty() ? QStringLiteral("zlib error %1").arg(rc) : zlibMessage));
}

} // namespace zunk

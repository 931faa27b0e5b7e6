#include "formats/tiled/BoundedZstd.h"

#include <memory>

#include <zstd.h>
#include <zstd_errors.h>

#include "formats/FormatError.h"

namespace zunk {

namespace {

// A level's layer is a few kilobytes, but an encoder that does not know the size beforehand
// (zstd writing to a pipe, a streaming library) declares the window of its level: 2 MiB at the
// default level, 8 MiB at the highest levels zstd offers without --long. Decompression holds
// at most that window, however large the frame claims to be, and stops at the output limit.
constexpr int kMaxWindowLog = 23;

struct FreeDContext {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

QString Failure(std::size_t rc)
{
    if (ZSTD_getErrorCode(rc) == ZSTD_error_frameParameter_windowTooLarge)
        return QStringLiteral("asks for a window of more than %1 MiB").arg((1 << kMaxWindowLog) >> 20);
    return QStringLiteral("is damaged (%1)").arg(QString::fromLatin1(ZSTD_getErrorName(rc)));
}

} // namespace

QByteArray BoundedZstd::Decompress(QByteArrayView input, qsizetype limit)
{
    std::unique_ptr<ZSTD_DCtx, FreeDContext> context(ZSTD_createDCtx());
    if (!context || ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, kMaxWindowLog)))
        throw FormatError(QString(), QStringLiteral("cannot start decompressing"));
    QByteArray buffer(limit + 1, Qt::Uninitialized);
    ZSTD_inBuffer in{input.data(), static_cast<std::size_t>(input.size()), 0};
    ZSTD_outBuffer out{buffer.data(), static_cast<std::size_t>(buffer.size()), 0};

    std::size_t rc = 1;
    if (input.isEmpty())
        throw FormatError(QString(), QStringLiteral("is empty"));
    // rc == 0 means a frame ended and was flushed whole; another frame may follow it.
    while (in.pos < in.size && out.pos < out.size) {
        rc = ZSTD_decompressStream(context.get(), &out, &in);
        if (ZSTD_isError(rc))
            throw FormatError(QString(), Failure(rc));
    }
    // The input is used up, but a frame can still hold buffered output.
    while (rc != 0 && out.pos < out.size) {
        const std::size_t before = out.pos;
        rc = ZSTD_decompressStream(context.get(), &out, &in);
        if (ZSTD_isError(rc))
            throw FormatError(QString(), Failure(rc));
        if (out.pos == before)
            break;
    }
    if (static_cast<qsizetype>(out.pos) > limit)
        throw FormatError(QString(), QStringLiteral("inflates to more than %1 bytes").arg(limit));
    if (rc != 0)
        throw FormatError(QString(), QStringLiteral("ends too soon"));
    buffer.truncate(static_cast<qsizetype>(out.pos));
    return buffer;
}

} // namespace zunk

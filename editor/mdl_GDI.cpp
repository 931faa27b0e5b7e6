#include "editor/mdl_GDI.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "input/CellGeometry.h"

namespace {

// Shrinks the block so that it lies inside both images; false when nothing is left. Works in 64
// bits: callers may pass any int, and shifting by one far offset must not overflow the other.
bool Clip(const QImage& dest, int& x, int& y, int& w, int& h, const QImage& src, int& xs, int& ys)
{
    const auto clipAxis = [](int& d, int& s, int& len, int destLen, int srcLen) {
        long long dd = d, ss = s, ll = len;
        if (dd < 0) {
            ss -= dd;
            ll += dd;
            dd = 0;
        }
        if (ss < 0) {
            dd -= ss;
            ll += ss;
            ss = 0;
        }
        ll = std::min({ll, destLen - dd, srcLen - ss});
        if (ll <= 0)
            return false;
        d = static_cast<int>(dd);
        s = static_cast<int>(ss);
        len = static_cast<int>(ll);
        return true;
    };
    return clipAxis(x, xs, w, dest.width(), src.width()) && clipAxis(y, ys, h, dest.height(), src.height());
}

} // namespace

int BitBlt(QImage& dest, int x, int y, int nWidth, int nHeight, const QImage& src, int xSrc, int ySrc,
           std::uint32_t rop)
{
    if (rop != SRCCOPY)
        return 0;
    if (dest.isNull() || src.isNull() || !Clip(dest, x, y, nWidth, nHeight, src, xSrc, ySrc))
        return 1;

    // A copy within one image may overlap itself, as the GDI call allows.
    const bool sameImage = &dest == &src;
    if (dest.format() == src.format() && dest.depth() == 32) {
        // Same 32-bit layout: rows are copied straight, which is all a tile copy needs. Within one
        // image, a block moved down is copied from its last row up so no row is read after it was written.
        const std::size_t rowBytes = std::size_t(nWidth) * 4;
        const qsizetype destStride = dest.bytesPerLine();
        const qsizetype srcStride = src.bytesPerLine();
        const bool upward = sameImage && y > ySrc;
        const int first = upward ? nHeight - 1 : 0;
        const qsizetype destStep = upward ? -destStride : destStride;
        const qsizetype srcStep = upward ? -srcStride : srcStride;
        uchar* d = dest.bits() + qsizetype(y + first) * destStride + qsizetype(x) * 4;
        const uchar* s = src.constBits() + qsizetype(ySrc + first) * srcStride + qsizetype(xSrc) * 4;
        // A whole tile row between two images is a fixed-size copy that the compiler inlines; a
        // redraw makes 672 x 16 of them, where a library call per row would cost more than the pixels.
        constexpr std::size_t kTileRowBytes = std::size_t(zunk::kCellSize) * 4;
        if (!sameImage && rowBytes == kTileRowBytes) {
            for (int row = 0; row < nHeight; ++row, d += destStep, s += srcStep)
                std::memcpy(d, s, kTileRowBytes);
        } else {
            for (int row = 0; row < nHeight; ++row, d += destStep, s += srcStep)
                std::memmove(d, s, rowBytes);
        }
        return 1;
    }
    const QRect block(xSrc, ySrc, nWidth, nHeight);
    const QImage source = sameImage ? src.copy(block) : src;
    QPainter painter(&dest);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(x, y), source, sameImage ? source.rect() : block);
    return 1;
}

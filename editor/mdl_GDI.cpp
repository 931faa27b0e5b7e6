#include "editor/mdl_GDI.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QPainter>

namespace {

// Shrinks the block so that it lies inside both images; false when nothing is left.
bool Clip(const QImage& dest, int& x, int& y, int& w, int& h, const QImage& src, int& xs, int& ys)
{
    const auto clipAxis = [](int& d, int& s, int& len, int destLen, int srcLen) {
        if (d < 0) { s -= d; len += d; d = 0; }
        if (s < 0) { d -= s; len += s; s = 0; }
        len = std::min({len, destLen - d, srcLen - s});
        return len > 0;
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

    if (dest.format() == src.format() && dest.depth() == 32) {
        // Same 32-bit layout: rows are copied straight, which is all a tile copy needs.
        const qsizetype rowBytes = qsizetype(nWidth) * 4;
        uchar* d = dest.bits() + qsizetype(y) * dest.bytesPerLine() + qsizetype(x) * 4;
        const uchar* s = src.constBits() + qsizetype(ySrc) * src.bytesPerLine() + qsizetype(xSrc) * 4;
        for (int row = 0; row < nHeight; ++row) {
            std::memcpy(d, s, size_t(rowBytes));
            d += dest.bytesPerLine();
            s += src.bytesPerLine();
        }
        return 1;
    }
    QPainter painter(&dest);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(x, y), src, QRect(xSrc, ySrc, nWidth, nHeight));
    return 1;
}

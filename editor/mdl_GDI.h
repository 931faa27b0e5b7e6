#pragma once

#include <cstdint>

class QImage;

// Our pixel copy, after the GDI call of the same name: only the source copy is supported.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Copies the nWidth x nHeight block at (xSrc, ySrc) of src to (x, y) of dest, clipped to both
// images. Returns nonzero when the operation is supported (the block may still be clipped away).
int BitBlt(QImage& dest, int x, int y, int nWidth, int nHeight, const QImage& src, int xSrc, int ySrc,
           std::uint32_t rop);

#pragma once

// ZUNK's own pixel buffer and Qt's image class, pixel for pixel: the tests compare what zunk-cli
// draws with what Qt reads and writes (link Qt6::Gui).

#include <QImage>

#include "resources/Pixels.h"

namespace zunk::test {

inline QImage ToQImage(const Pixels& pixels)
{
    QImage image(pixels.Width(), pixels.Height(), QImage::Format_RGB32);
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            image.setPixel(x, y, pixels.At(x, y));
    return image;
}

inline Pixels FromQImage(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Pixels pixels(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels.Row(y)[x] = rgb.pixel(x, y);
    return pixels;
}

} // namespace zunk::test

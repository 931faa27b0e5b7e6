/*
 * Converts a font to device pixels: 9 points at 96 DPI and ratio 1.5 become 18.
 */
#include "editor/DeviceFont.h"

#include <algorithm>

QFont DeviceFont(const QFont& font, qreal ratio, int logicalDpi)
{
    // pixelSize() is -1 for a font sized in points.
    const qreal logical = font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * logicalDpi / 72;
    QFont device = font;
    device.setPixelSize(std::max(1, qRound(logical * ratio)));
    return device;
}

#pragma once

#include <QFont>

// The font that draws, in device pixels, what `font` draws in logical ones at a device pixel
// ratio of `ratio`: its pixel size times the ratio, rounded to a whole pixel. Text laid out in it
// on an unscaled painter takes its advances at the size its glyphs are drawn at; laid out at the
// logical size, the advances are hinted there and then scaled, while the glyphs come at the device
// size, and the letters drift apart at 125 % and 150 % (Windows' font engine, seen under Wine).
// `logicalDpi` converts a point size.
QFont DeviceFont(const QFont& font, qreal ratio, int logicalDpi);

#pragma once

#include <QMargins>

class QWindow;

namespace zunk {

// The frame the system puts around a window's client area, in Qt's logical pixels. On Windows it
// is what Windows itself measures around the native window (the rectangle a Windows user sees);
// elsewhere, and before the native window exists, the toolkit's frame margins.
QMargins SystemFrameMargins(const QWindow* window);

} // namespace zunk

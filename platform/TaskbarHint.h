#pragma once

class QWindow;

namespace zunk {

// Asks the window manager to leave window off the taskbar. Call it after the native window
// exists and before it is mapped (from a widget's showEvent). Does something on X11 only;
// other platforms keep their default.
void KeepOffTaskbar(QWindow* window);

} // namespace zunk

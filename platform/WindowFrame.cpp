#include "platform/WindowFrame.h"

#include <QWindow>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zunk {

QMargins SystemFrameMargins(const QWindow* window)
{
    if (!window)
        return {};
#if defined(_WIN32)
    // Qt's margins follow what it was last told of the frame; under Wine that is the X window
    // manager's decoration, which the Windows side of the window never had. Windows' own
    // rectangles are the truth for a Windows program.
    if (window->handle()) {
        const auto hwnd = reinterpret_cast<HWND>(window->winId());
        RECT outer{};
        RECT client{};
        POINT origin{0, 0};
        if (::GetWindowRect(hwnd, &outer) && ::GetClientRect(hwnd, &client) && ::ClientToScreen(hwnd, &origin)) {
            const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
            const auto logical = [ratio](long device) { return qRound(static_cast<qreal>(device) / ratio); };
            return QMargins(logical(origin.x - outer.left), logical(origin.y - outer.top),
                            logical(outer.right - (origin.x + client.right)),
                            logical(outer.bottom - (origin.y + client.bottom)));
        }
    }
#endif
    return window->frameMargins();
}

} // namespace zunk

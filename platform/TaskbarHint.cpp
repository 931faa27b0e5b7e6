#include "platform/TaskbarHint.h"

#include <QWindow>

#include "platform/XcbWindow.h"

namespace zunk {

#if defined(ZUNK_WITH_XCB)

void KeepOffTaskbar(QWindow* window)
{
    xcb_connection_t* connection = XcbConnectionOf(window);
    if (connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = XcbAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = XcbAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    // On an unmapped window the state is ours to set; the toolkit adds its own states to it
    // when it maps the window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    xcb_flush(connection);
}

#else

void KeepOffTaskbar(QWindow* /*window*/)
{}

#endif

} // namespace zunk

#include "platform/WindowTypeHint.h"

#include <QWindow>

#include "platform/XcbWindow.h"

#if defined(ZUNK_WITH_XCB)
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#endif

namespace zunk {

#if defined(ZUNK_WITH_XCB)

namespace {

// The raw bytes of a property, empty when it is not set or not of the type asked for.
std::vector<char> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    std::vector<char> value;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return value;
    const int length = xcb_get_property_value_length(reply);
    if (reply->type == type && length > 0) {
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        value.assign(bytes, bytes + length);
    }
    std::free(reply);
    return value;
}

// The name the running window manager gives itself (the EWMH check window's _NET_WM_NAME).
std::string WindowManagerName(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = XcbAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = XcbAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = XcbAtom(connection, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return {};
    const std::vector<char> id = Property(connection, root, check, XCB_ATOM_WINDOW);
    if (id.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t manager = 0;
    std::memcpy(&manager, id.data(), sizeof manager);
    const std::vector<char> text = Property(connection, manager, name, utf8);
    return std::string(text.begin(), text.end());
}

} // namespace

void OfferNoMinimise(QWindow* window)
{
    xcb_connection_t* connection = XcbConnectionOf(window);
    if (connection == nullptr)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr || WindowManagerName(connection, screen->root) != "Openbox")
        return;
    const xcb_atom_t type = XcbAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = XcbAtom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (type == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE)
        return;
    // The toolkit's own types (dialog, normal) stay behind it as the fallbacks. Openbox leaves
    // toolbars out of Alt+Tab: the dialog is reached by a click or "About" again there.
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_PREPEND, id, type, XCB_ATOM_ATOM, 32, 1, &toolbar);
    xcb_flush(connection);
}

#else

void OfferNoMinimise(QWindow* /*window*/)
{}

#endif

} // namespace zunk

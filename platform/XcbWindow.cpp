/*
 * Gives the window hints Qt's own X connection and the atoms they name, looked up on the server at
 * each call.
 */
#include "platform/XcbWindow.h"

#if defined(ZUNK_WITH_XCB)

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWindow>

namespace zunk {

xcb_connection_t* XcbConnectionOf(const QWindow* window)
{
    if (window == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // Blocks until the server answers, so each atom costs a round trip.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    // The reply is ours to free, so the atom is copied out first.
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace zunk

#endif

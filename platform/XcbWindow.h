#pragma once

// What the window hints need of the X server, for the files built with xcb only.
#if defined(ZUNK_WITH_XCB)

#include <xcb/xcb.h>

class QWindow;

namespace zunk {

// The toolkit's X connection when the window is shown through xcb; null on any other platform.
xcb_connection_t* XcbConnectionOf(const QWindow* window);
// The atom of that name, interned if new; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name);

} // namespace zunk

#endif

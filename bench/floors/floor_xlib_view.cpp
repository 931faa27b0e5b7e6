// The real-screen floor in bare Xlib: the same pixels as the Qt floor, put on the window with
// XPutImage from a client-side back buffer. Argument: x,y of the window.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "bench/floors/FloorLayout.h"

using namespace zunk::floors;

// Draws into a client-side pixel array and sends the changed rectangle to the X server with
// XPutImage. Once the window is set up, an endless event loop does the work: Expose sends pixels
// again, while clicks and drags change the array first and then send it. It returns 2 when no
// display opens or the default depth is not 24, the depth the image is made with.
int main(int argc, char* argv[])
{
    int x = 0;
    int y = 0;
    if (argc > 1)
        std::sscanf(argv[1], "%d,%d", &x, &y);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const int screen = DefaultScreen(display);
    if (DefaultDepth(display, screen) != 24)
        return 2;
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, kViewWidth,
                                              kViewHeight + kStripHeight, 0, 0, 0xc0c0c0);
    XStoreName(display, window, "Xlib floor view");
    // Xlib takes format 32 property data as an array of long, even where a long has 64 bits, so
    // the pid must not be passed as an int.
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, window, &hints);
    // Motion is reported only while button 1 is held, so MotionNotify needs no button test. The
    // events are selected before the window is mapped, or the first Expose could be missed.
    XSelectInput(display, window, ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    std::vector<std::uint32_t> pixels = Picture(0);
    const std::vector<std::uint32_t> tiles[2] = {Tile(0), Tile(1)};
    const std::vector<std::uint32_t> pictures[2] = {Picture(0), Picture(1)};
    // The image points at the storage of pixels, so that vector must not be reallocated while the
    // image is in use; new content is copied into it in place.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), kViewWidth, kViewHeight, 32, kViewWidth * 4);
    const auto copyTile = [&](int t, int px, int py) {
        const int cx = Snap(px);
        const int cy = Snap(py);
        if (cx + kCell > kViewWidth || cy + kCell > kViewHeight)
            return;
        for (int row = 0; row < kCell; ++row)
            std::memcpy(&pixels[std::size_t((cy + row) * kViewWidth + cx)], &tiles[t][std::size_t(row * kCell)],
                        kCell * 4);
        XPutImage(display, window, gc, image, cx, cy, cx, cy, kCell, kCell);
        XFlush(display);
    };

    XMapWindow(display, window);
    int look = 0;
    int toggle = 0;
    bool dragged = false;
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            // The window is kStripHeight taller than the image: a full exposure is cut to
            // kViewHeight rows, and one inside the strip gives h <= 0 and sends nothing. The
            // server fills the strip with the window's background.
            const int w = std::min(e.x + e.width, kViewWidth) - e.x;
            const int h = std::min(e.y + e.height, kViewHeight) - e.y;
            if (w > 0 && h > 0)
                XPutImage(display, window, gc, image, e.x, e.y, e.x, e.y, unsigned(w), unsigned(h));
            XFlush(display);
            break;
        }
        case ButtonPress:
            dragged = false;
            break;
        case MotionNotify:
            dragged = true;
            copyTile(0, event.xmotion.x, event.xmotion.y);
            break;
        case ButtonRelease:
            // The release that ends a drag must not also toggle a cell or swap the picture.
            if (event.xbutton.button != Button1 || dragged)
                break;
            if (event.xbutton.y >= kViewHeight) {
                look ^= 1;
                std::memcpy(pixels.data(), pictures[look].data(), pixels.size() * 4);
                XPutImage(display, window, gc, image, 0, 0, 0, 0, kViewWidth, kViewHeight);
                XFlush(display);
            } else {
                toggle ^= 1;
                copyTile(toggle, event.xbutton.x, event.xbutton.y);
            }
            break;
        default:
            break;
        }
    }
}

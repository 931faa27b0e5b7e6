/*
 * Drives an X display through Xlib: it finds windows and reads pixels back from the server, sends
 * pointer and keyboard input through XTest, and learns of drawing from one DAMAGE object on the
 * root window. The constructor sets up the connection and that object, and the other methods use
 * both unchecked, so Error() must be empty before any call except the static WaitUntil. Each input
 * method ends its requests with XSync, so the server has processed them when it returns.
 */
#include "bench/XScreen.h"

#include <thread>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace zunk::bench {

namespace {

// Xlib's default handler ends the process on a protocol error. With this one, a window that
// disappears between being listed and being queried only makes the call report failure. Xlib keeps
// one handler for the whole process, not one per connection.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XScreen::XScreen(const std::string& display)
{
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) {
        m_error = "cannot connect to the X display " + display;
        return;
    }
    XSetErrorHandler(&IgnoreErrors);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        m_error = "the X display " + display + " has no XTEST extension";
        return;
    }
    // The server assigns the extension's event numbers, so the base is kept for WaitForDrawing to
    // recognise damage events by.
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &error)) {
        m_error = "the X display " + display + " has no DAMAGE extension";
        return;
    }
    // At this report level an event comes only when the damage goes from empty to non-empty, so
    // nothing more is reported until it is subtracted.
    m_damage = XDamageCreate(m_display, DefaultRootWindow(m_display), XDamageReportNonEmpty);
    XSync(m_display, False);
}

XScreen::~XScreen()
{
    // The constructor may have stopped before connecting, or before creating the damage object.
    if (!m_display)
        return;
    if (m_damage)
        XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

bool XScreen::WaitForDrawing(const std::function<bool()>& probe, std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    while (true) {
        // Emptied before the look: drawing after it makes the damage non-empty again, and reported.
        XDamageSubtract(m_display, m_damage, None, None);
        if (probe())
            return true;
        bool drawn = false;
        while (!drawn) {
            // Takes everything queued, so a burst of events leads to one probe. XPending also
            // flushes the requests still buffered, the subtraction among them, before the wait
            // below.
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                drawn = drawn || event.type == m_damageEvent + XDamageNotify;
            }
            if (drawn)
                break;
            // Truncated to whole milliseconds: with 0.6 ms left this is 0, and the probe gets its
            // last look.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return probe();
            pollfd wait{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
        }
    }
}

std::vector<std::uint32_t> XScreen::Grab(int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(m_display, DefaultRootWindow(m_display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    // A rectangle reaching outside the screen is a protocol error, which ends here as an empty
    // result.
    if (!image)
        return pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(std::uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

std::optional<std::pair<int, int>> XScreen::Origin(unsigned long window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return std::make_pair(x, y);
}

bool XScreen::Viewable(unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

std::pair<int, int> XScreen::Size(unsigned long window)
{
    // Zeroed first, so a window that is gone measures 0 by 0.
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    return {attributes.width, attributes.height};
}

unsigned long XScreen::FindWindow(pid_t pid, bool overrideRedirect, unsigned long except)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return 0;
    // Children are listed bottom to top, hence the backward walk: with three, the indexes are 2,
    // 1, 0.
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    // Top of the stack first: the newest of a program's windows is the one wanted.
    for (unsigned int i = count; i-- > 0 && !found;) {
        const Window window = children[i];
        XWindowAttributes attributes{};
        if (window == except || !XGetWindowAttributes(m_display, window, &attributes)
            || attributes.map_state != IsViewable || bool(attributes.override_redirect) != overrideRedirect)
            continue;
        if (overrideRedirect) {
            found = window; // menus do not always say whose they are; only one program shows them
            continue;
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data)
                == Success
            && data) {
            // Xlib hands over 32-bit property items as longs, even where a long has 64 bits.
            if (format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid))
                found = window;
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void XScreen::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

void XScreen::Press()
{
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
}

void XScreen::Release()
{
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}

void XScreen::ClickAt(int x, int y)
{
    MoveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Press();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Release();
}

void XScreen::Key(const char* keysymName)
{
    // No modifier is held down, so a key gives only its unshifted symbol.
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
}

void XScreen::Type(const std::string& text, bool thenReturn)
{
    for (const char c : text) {
        const char name[2] = {c, 0};
        // Letters and digits are their own keysym names, while these four characters have
        // spelled-out ones: "a.b" becomes a, period, b.
        Key(c == '/' ? "slash" : c == '.' ? "period" : c == '-' ? "minus" : c == ' ' ? "space" : name);
    }
    if (thenReturn)
        Key("Return");
}

bool XScreen::WaitUntil(const std::function<bool()>& probe, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The probe runs before the clock is read, so even a zero timeout gives it one look.
    while (!probe()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zunk::bench

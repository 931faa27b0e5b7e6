/*
 * Decides when a launched program has drawn something, using the X DAMAGE extension. The
 * constructor subscribes to the root window's children; WaitForFirstPaint() then attaches a damage
 * object to each new top-level window, notes which mapped ones BelongsTo() accepts, and examines
 * the pixels behind each damage report on those. The error handler, the damage objects and the
 * event queue are tied to one connection that lives as long as the object, so events from before
 * the wait are still handled by it.
 */
#include "bench/FirstPaintWatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/wait.h>

namespace zunk::bench {

namespace {

// A window may go before its damage object is made or read: such errors are expected here.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Returning lets the failed call report its failure to its caller; Xlib's default handler
    // would end the process.
    return 0;
}

// Whether every pixel of the rectangle holds one colour: what a window shows when it is only
// cleared (GTK 4 damages its window at map time with its background alone). Unreadable counts
// as one colour, so the next damage is looked at.
bool OneColour(Display* display, Window window, int x, int y, unsigned width, unsigned height)
{
    if (width == 0 || height == 0)
        return true;
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return true;
    bool one = true;
    if (image->bits_per_pixel == 32) {
        // The mask drops the padding bits a pixel may carry: depth 24 gives 0x00FFFFFF, so two
        // pixels differing just in the unused top byte count as equal. Depth 32 is handled apart
        // because shifting a 32-bit value by 32 is undefined.
        const std::uint32_t mask = image->depth >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << image->depth) - 1;
        std::uint32_t first = 0;
        std::memcpy(&first, image->data, 4);
        first &= mask;
        for (int row = 0; row < image->height && one; ++row) {
            // Rows are stepped by bytes_per_line, which may include padding beyond width * 4.
            const char* line = image->data + std::ptrdiff_t(row) * image->bytes_per_line;
            for (int column = 0; column < image->width; ++column) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, line + std::ptrdiff_t(column) * 4, 4);
                if ((pixel & mask) != first) {
                    one = false;
                    break;
                }
            }
        }
    } else {
        const unsigned long first = XGetPixel(image, 0, 0);
        for (int row = 0; row < image->height && one; ++row)
            for (int column = 0; column < image->width && one; ++column)
                one = XGetPixel(image, column, row) == first;
    }
    XDestroyImage(image);
    return one;
}

// Whether the damage shows a paint: its area holds more than one colour, or, when it does not,
// the window does (damage drawn while the area was looked at is in no later report).
bool ShowsPaint(Display* display, const XDamageNotifyEvent& damage)
{
    if (!OneColour(display, damage.drawable, damage.area.x, damage.area.y, damage.area.width, damage.area.height))
        return true;
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // A zero status means the window has gone, so there is nothing left to judge.
    if (!XGetGeometry(display, damage.drawable, &root, &x, &y, &width, &height, &border, &depth))
        return false;
    return !OneColour(display, damage.drawable, 0, 0, width, height);
}

bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped, so whoever started it can still collect its exit
    // status. With WNOHANG a child that is still running also yields 0, but si_pid then stays 0,
    // which is why it is compared too.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace

FirstPaintWatch::FirstPaintWatch(const std::string& display)
{
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) {
        m_error = "cannot connect to the X display " + display;
        return;
    }
    XSetErrorHandler(&IgnoreErrors);
    int damageError = 0;
    // The extension's event numbers are assigned by the server, so the base is kept and added to
    // XDamageNotify when events are matched.
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError)) {
        m_error = "the X display " + display + " has no DAMAGE extension";
        return;
    }
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    // Waits until the server has processed the subscription. A program started after the
    // constructor returns therefore cannot create a window unnoticed.
    XSync(m_display, False);
}

FirstPaintWatch::~FirstPaintWatch()
{
    if (!m_display)
        return;
    for (const auto& [window, damage] : m_damages)
        XDamageDestroy(m_display, damage);
    XCloseDisplay(m_display);
}

std::string FirstPaintWatch::Text(unsigned long window, const char* property)
{
    XTextProperty text{};
    std::string result;
    if (XGetTextProperty(m_display, window, &text, XInternAtom(m_display, property, False)) && text.value) {
        result.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return result;
}

// A well-formed _NET_WM_PID settles the matter alone: with another process's number the window is
// refused even if its title matches. The title is consulted only when that property is absent or
// malformed, and an empty titlePart then matches nothing.
bool FirstPaintWatch::BelongsTo(unsigned long window, pid_t pid, const std::string& titlePart)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data)
            == Success
        && data) {
        // Xlib delivers format 32 items as longs, whatever the size of a long, hence the read
        // through unsigned long.
        const bool owned = format == 32 && count == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid);
        XFree(data);
        if (format == 32 && count == 1)
            return owned;
    }
    return !titlePart.empty()
           && (Text(window, "_NET_WM_NAME").find(titlePart) != std::string::npos
               || Text(window, "WM_NAME").find(titlePart) != std::string::npos);
}

bool FirstPaintWatch::WaitForFirstPaint(pid_t pid, const std::string& titlePart, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    if (!m_error.empty())
        return false;
    const auto deadline = Clock::now() + timeout;
    std::set<unsigned long> mapped; // the program's mapped top-level windows
    while (true) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            // Only direct children of the root are watched. The damage object is made at creation,
            // not at mapping, so that early drawing is not missed.
            if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(m_display)) {
                const Window window = event.xcreatewindow.window;
                if (!m_damages.count(window))
                    m_damages[window] = XDamageCreate(m_display, window, XDamageReportNonEmpty);
            } else if (event.type == DestroyNotify) {
                // Dropping the entry keeps the destructor from destroying a damage object of a
                // vanished window, and lets a later window with the same id get a new one.
                m_damages.erase(event.xdestroywindow.window);
                mapped.erase(event.xdestroywindow.window);
            } else if (event.type == MapNotify && !event.xmap.override_redirect) {
                if (BelongsTo(event.xmap.window, pid, titlePart))
                    mapped.insert(event.xmap.window);
            } else if (event.type == m_damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                // XDamageReportNonEmpty reports only when the region turns from empty to
                // non-empty, so it must be emptied to get another report. This is done for
                // unmapped and foreign windows too, since they may qualify later.
                XDamageSubtract(m_display, damage.damage, None, None);
                if (mapped.count(damage.drawable) && ShowsPaint(m_display, damage))
                    return true;
            }
        }
        // Checked after the queue is drained, so a paint already reported still counts even if the
        // program has just ended.
        if (HasEnded(pid))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast truncates, so less than a millisecond left counts as a timeout.
        if (left.count() <= 0)
            return false;
        // An event wakes the poll at once; the slice only bounds how late an early exit is seen.
        XFlush(m_display);
        // Sleeps for at most 20 ms, or for the time left if shorter: with 7 ms to the deadline it
        // waits 7.
        pollfd wait{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}

} // namespace zunk::bench

/*
 * Detects the moment a program's window appears by listening for map events on the root window.
 * The constructor connects, subscribes and looks up the atoms; WaitForWindow then drains events
 * and lets BelongsTo match each mapped window to the process by its stated id or its title. Events
 * queue on the connection from the subscription on, so a map that comes before the wait begins is
 * not lost. A failed setup is kept in m_error and makes every wait return false.
 */
#include "bench/WindowWatch.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

namespace zunk::bench {

namespace {

// xcb allocates replies, errors and events with malloc, so they must be released with free, not
// delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// True once the process has ended; it is left for the caller to reap (and read its resource use).
bool HasEnded(pid_t pid)
{
    // With WNOHANG, waitid also returns 0 when the process is still running, and then leaves
    // si_pid at 0; hence the zeroed info and the comparison. It works on children only: for
    // another process it fails and the answer is false.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace

WindowWatch::WindowWatch(const std::string& display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // destructor still disconnects.
    if (xcb_connection_has_error(m_connection)) {
        m_error = "cannot connect to the X display " + display;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The screen number comes from the display string, and roots can only be reached by stepping
    // through them.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's answer, so the subscription is in force before
    // the constructor returns and a program started afterwards cannot map a window unnoticed.
    if (auto error = Own(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)))) {
        m_error = "cannot watch the root window";
        return;
    }
    m_pidAtom = Atom("_NET_WM_PID");
    m_netNameAtom = Atom("_NET_WM_NAME");
    m_utf8Atom = Atom("UTF8_STRING");
}

WindowWatch::~WindowWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::uint32_t WindowWatch::Atom(const char* name)
{
    auto reply = Own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::string WindowWatch::Title(std::uint32_t window, std::uint32_t property, std::uint32_t type)
{
    // The length is in units of four bytes, so at most 4,096 bytes of title are read. A missing
    // property comes back with format 0 and gives an empty string.
    auto reply = Own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

bool WindowWatch::BelongsTo(std::uint32_t window, pid_t pid, const std::string& titlePart)
{
    auto reply = Own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A window that states its process id is judged by that alone; its title cannot overrule a
    // mismatch.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4) {
        std::uint32_t owner = 0;
        std::memcpy(&owner, xcb_get_property_value(reply.get()), sizeof owner);
        return owner == static_cast<std::uint32_t>(pid);
    }
    // An empty string is found in every title, so without this any window lacking an id would
    // match.
    if (titlePart.empty())
        return false;
    return Title(window, m_netNameAtom, m_utf8Atom).find(titlePart) != std::string::npos
        || Title(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY).find(titlePart) != std::string::npos;
}

bool WindowWatch::WaitForWindow(pid_t pid, const std::string& titlePart, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    if (!m_error.empty())
        return false;
    const auto deadline = Clock::now() + timeout;
    const int fd = xcb_get_file_descriptor(m_connection);
    while (true) {
        // The queue has to be emptied before polling: events xcb has already read off the socket
        // would not wake the poll.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
            auto event = Own(raw);
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing.
            if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            // Override-redirect windows, such as menus and tooltips, bypass the window manager and
            // do not count as the program's window.
            if (!map->override_redirect && BelongsTo(map->window, pid, titlePart))
                return true;
        }
        // Tested after the queue is drained, so a window whose map event has already arrived
        // counts even if the process has since ended.
        if (xcb_connection_has_error(m_connection) || HasEnded(pid))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // The map wakes the poll at once; the slice only bounds how late an early exit is seen.
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}

} // namespace zunk::bench

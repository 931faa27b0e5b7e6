#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <sys/types.h>

struct xcb_connection_t;

namespace zunk::bench {

// Watches an X display for top-level windows being mapped, so that a launch can be timed to the
// moment its first window is shown. Create it before starting the program: it hears only maps
// that happen afterwards.
class WindowWatch {
public:
    explicit WindowWatch(const std::string& display);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Empty when the display is watched; otherwise why not.
    const std::string& Error() const { return m_error; }
    // Blocks until a top-level window of process pid (or, for programs that do not say their
    // process, one whose title contains titlePart) is mapped. False on timeout, or when the
    // process ends first.
    bool WaitForWindow(pid_t pid, const std::string& titlePart, std::chrono::milliseconds timeout);

private:
    bool BelongsTo(std::uint32_t window, pid_t pid, const std::string& titlePart);
    std::string Title(std::uint32_t window, std::uint32_t property, std::uint32_t type);
    std::uint32_t Atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_pidAtom = 0;
    std::uint32_t m_netNameAtom = 0;
    std::uint32_t m_utf8Atom = 0;
    std::string m_error;
};

} // namespace zunk::bench

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

typedef struct _XDisplay Display;

namespace zunk::bench {

// An X display seen and driven as a user does: pixels read back from the server, pointer and
// keyboard input through XTest, so every event reaches a program as a real one would.
class XScreen {
public:
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // Empty when usable; otherwise why not.
    const std::string& Error() const { return m_error; }

    // The pixels of a screen rectangle as 0xRRGGBB, row-major.
    std::vector<std::uint32_t> Grab(int x, int y, int width, int height);
    // The screen position of the top-left pixel inside a window.
    std::optional<std::pair<int, int>> Origin(unsigned long window);
    // A viewable top-level window of process pid (by _NET_WM_PID), not an override-redirect one
    // unless asked for, other than `except`; 0 when there is none.
    unsigned long FindWindow(pid_t pid, bool overrideRedirect = false, unsigned long except = 0);
    // Whether a window is mapped and viewable.
    bool Viewable(unsigned long window);
    // The size of a window.
    std::pair<int, int> Size(unsigned long window);

    void MoveTo(int x, int y);
    void Press();
    void Release();
    // Moves there, presses and releases the left button.
    void ClickAt(int x, int y);
    // Types the characters (lower-case letters, digits, / . - and space) and then Return if asked.
    void Type(const std::string& text, bool thenReturn);

    // Calls probe after every drawing anywhere on the screen (and once at first) until it holds,
    // sleeping on the server's damage reports meanwhile rather than asking it again and again,
    // which would hold up the very drawing awaited; false at the deadline.
    bool WaitForDrawing(const std::function<bool()>& probe, std::chrono::steady_clock::time_point deadline);

    // Polls probe until it holds; false after timeout.
    static bool WaitUntil(const std::function<bool()>& probe, std::chrono::milliseconds timeout);

private:
    void Key(const char* keysymName);

    Display* m_display = nullptr;
    int m_damageEvent = -1;
    unsigned long m_damage = 0;
    std::string m_error;
};

} // namespace zunk::bench

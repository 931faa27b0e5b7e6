#pragma once

#include <chrono>
#include <map>
#include <string>

#include <sys/types.h>

typedef struct _XDisplay Display;

namespace zunk::bench {

// Watches an X display for the first pixels a program puts into its top-level window, so that
// a launch is timed to its first paint and not merely to the window being mapped. Every
// top-level window is watched for damage from its creation on, before the program can draw;
// for every program alike, a damage counts as the paint once the window holds more than one
// colour (a window only cleared to its background is not painted yet).
// Create it before starting the program.
class FirstPaintWatch {
public:
    explicit FirstPaintWatch(const std::string& display);
    ~FirstPaintWatch();
    FirstPaintWatch(const FirstPaintWatch&) = delete;
    FirstPaintWatch& operator=(const FirstPaintWatch&) = delete;

    // Empty when the display is watched; otherwise why not.
    const std::string& Error() const { return m_error; }
    // Blocks until a mapped top-level window of process pid (or, for programs that do not say
    // their process, one whose title contains titlePart) receives its first drawing. False on
    // timeout, or when the process ends first.
    bool WaitForFirstPaint(pid_t pid, const std::string& titlePart, std::chrono::milliseconds timeout);

private:
    bool BelongsTo(unsigned long window, pid_t pid, const std::string& titlePart);
    std::string Text(unsigned long window, const char* property);

    Display* m_display = nullptr;
    int m_damageEvent = 0;
    std::map<unsigned long, unsigned long> m_damages; // window -> its damage object
    std::string m_error;
};

} // namespace zunk::bench

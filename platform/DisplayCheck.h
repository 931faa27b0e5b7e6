#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zunk {

// Reads one environment variable: its value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;
// Whether the X server of a DISPLAY value accepts a client.
using XServerProbe = std::function<bool(const char* display)>;

// Connects to the X server as the toolkit would (through xcb, with the user's authority) and
// hangs up at once. True when the program is built without xcb: nothing to ask it with.
bool XServerAnswers(const char* display);

// Decides, before the toolkit starts, whether the window system it would use is missing, so
// that the program can say so in one line instead of the toolkit aborting. The toolkit's
// choice follows its own rules: "-platform name" on the command line, else QT_QPA_PLATFORM
// (a list of names separated by ';', each perhaps with ":options"), else X11 or Wayland.
// Returns what is wrong, to be shown in brackets ("DISPLAY is not set", "the display :99
// does not answer", "WAYLAND_DISPLAY is not set"), or nothing when a display is there or the
// platform is one that needs none (offscreen, a framebuffer, VNC, ...) or is not known here.
// A Wayland compositor counts when WAYLAND_DISPLAY or WAYLAND_SOCKET is set or its default
// socket exists. Always nothing on Windows and macOS, which always have their display.
std::optional<std::string> MissingDisplay(int argc, const char* const* argv, const EnvironmentLookup& getenv,
                                          const XServerProbe& xServerAnswers = XServerAnswers);

} // namespace zunk

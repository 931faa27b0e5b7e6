#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zunk {

// Reads one environment variable: its value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Decides, before the toolkit starts, whether the window system it would use is missing, so
// that the program can say so in one line instead of the toolkit aborting. The toolkit's
// choice follows its own rules: "-platform name" on the command line, else QT_QPA_PLATFORM
// (a list of names separated by ';', each perhaps with ":options"), else X11 or Wayland.
// Returns the environment variable whose absence leaves no display ("DISPLAY",
// "WAYLAND_DISPLAY"), or nothing when a display is there or the platform is one that needs
// none (offscreen, a framebuffer, VNC, ...) or is not known here. Always nothing on Windows
// and macOS, which always have their display.
std::optional<std::string> MissingDisplay(int argc, const char* const* argv, const EnvironmentLookup& getenv);

} // namespace zunk

#include "platform/DisplayCheck.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#if defined(ZUNK_WITH_XCB)
#include <xcb/xcb.h>
#endif

namespace zunk {

#if defined(_WIN32) || defined(__APPLE__)

bool XServerAnswers(const char* /*display*/)
{
    return true;
}

std::optional<std::string> MissingDisplay(int /*argc*/, const char* const* /*argv*/,
                                          const EnvironmentLookup& /*getenv*/, const XServerProbe& /*xServerAnswers*/)
{
    return std::nullopt;
}

#else

namespace {

bool IsSet(const EnvironmentLookup& getenv, const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether a Wayland compositor can be reached: WAYLAND_SOCKET hands over a connected socket,
// WAYLAND_DISPLAY names one, and without either the client library tries "wayland-0" in the
// runtime folder.
bool HasWayland(const EnvironmentLookup& getenv)
{
    if (IsSet(getenv, "WAYLAND_SOCKET") || IsSet(getenv, "WAYLAND_DISPLAY"))
        return true;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", error);
}

// The platform asked for on the command line or in QT_QPA_PLATFORM; empty for the default.
std::string_view RequestedPlatform(int argc, const char* const* argv, const EnvironmentLookup& getenv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            return argv[i + 1];
    }
    const char* variable = getenv("QT_QPA_PLATFORM");
    return variable != nullptr ? std::string_view(variable) : std::string_view();
}

// A value from the environment as a message may show it: control characters as \xHH.
std::string Printable(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown;
}

// What keeps the X display from being used, or nothing when it answers.
std::optional<std::string> XDisplayProblem(const EnvironmentLookup& getenv, const XServerProbe& xServerAnswers)
{
    if (!IsSet(getenv, "DISPLAY"))
        return "DISPLAY is not set";
    const char* display = getenv("DISPLAY");
    if (!xServerAnswers(display))
        return "the display " + Printable(display) + " does not answer";
    return std::nullopt;
}

} // namespace

bool XServerAnswers(const char* display)
{
#if defined(ZUNK_WITH_XCB)
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
#else
    (void)display;
    return true;
#endif
}

std::optional<std::string> MissingDisplay(int argc, const char* const* argv, const EnvironmentLookup& getenv,
                                          const XServerProbe& xServerAnswers)
{
    const std::string_view requested = RequestedPlatform(argc, argv, getenv);
    if (requested.empty()) {
        // The default is X11, or Wayland in a Wayland session: either display will do.
        if (HasWayland(getenv))
            return std::nullopt;
        return XDisplayProblem(getenv, xServerAnswers);
    }
    // The toolkit tries the names in turn; the program can start when any of them can.
    std::optional<std::string> first;
    std::size_t start = 0;
    while (start <= requested.size()) {
        std::size_t end = requested.find(';', start);
        if (end == std::string_view::npos)
            end = requested.size();
        const std::string_view entry = requested.substr(start, end - start);
        const std::string_view name = entry.substr(0, entry.find(':'));
        start = end + 1;
        if (name.empty())
            continue;
        if (name == "xcb") {
            auto problem = XDisplayProblem(getenv, xServerAnswers);
            if (!problem)
                return std::nullopt;
            if (!first)
                first = std::move(problem);
        } else if (name.starts_with("wayland")) {
            if (HasWayland(getenv))
                return std::nullopt;
            if (!first)
                first = "WAYLAND_DISPLAY is not set";
        } else {
            return std::nullopt; // offscreen, minimal, eglfs, vnc, ...: not ours to judge
        }
    }
    return first;
}

#endif

} // namespace zunk

#include "platform/DisplayCheck.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace zunk {

#if defined(_WIN32) || defined(__APPLE__)

std::optional<std::string> MissingDisplay(int /*argc*/, const char* const* /*argv*/,
                                          const EnvironmentLookup& /*getenv*/)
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

// Whether a Wayland compositor can be reached: WAYLAND_DISPLAY names its socket, and without
// it the client library tries "wayland-0" in the runtime folder.
bool HasWayland(const EnvironmentLookup& getenv)
{
    if (IsSet(getenv, "WAYLAND_DISPLAY"))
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

} // namespace

std::optional<std::string> MissingDisplay(int argc, const char* const* argv, const EnvironmentLookup& getenv)
{
    const std::string_view requested = RequestedPlatform(argc, argv, getenv);
    if (requested.empty()) {
        // The default is X11, or Wayland in a Wayland session: either display will do.
        if (IsSet(getenv, "DISPLAY") || HasWayland(getenv))
            return std::nullopt;
        return "DISPLAY";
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
            if (IsSet(getenv, "DISPLAY"))
                return std::nullopt;
            if (!first)
                first = "DISPLAY";
        } else if (name.starts_with("wayland")) {
            if (HasWayland(getenv))
                return std::nullopt;
            if (!first)
                first = "WAYLAND_DISPLAY";
        } else {
            return std::nullopt; // offscreen, minimal, eglfs, vnc, ...: not ours to judge
        }
    }
    return first;
}

#endif

} // namespace zunk

#pragma once

#include <array>
#include <string>
#include <string_view>

// Where the registry names the System Information tool, and how this system's own
// system-information viewer is found for the stand-in registry.
namespace zunk::reg {

// First route: the complete command that starts the tool.
inline constexpr char kSysInfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kSysInfoValue[] = "PATH";
// Second route: the folder that holds the tool's program file.
inline constexpr char kSysInfoLocationKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSysInfoLocationValue[] = "MSINFO";

// System-information viewers of Linux and BSD desktops, the preferred first.
inline constexpr std::array<std::string_view, 6> kSysInfoPrograms = {
    "hardinfo2", "hardinfo", "kinfocenter", "cpu-x", "lshw-gtk", "gnome-system-monitor",
};

// Absolute path of the first of kSysInfoPrograms that is an executable file in one of the
// absolute folders of searchPath (a PATH-style list separated by ':'); empty when none is.
std::string FindSysInfoProgram(std::string_view searchPath);

} // namespace zunk::reg

/*
 * Runs through the whole folder list for one program name before trying the next, so the order of
 * kSysInfoPrograms outranks the order of the folders.
 */
#include "platform/SysInfoRegistry.h"

#include <filesystem>
#include <system_error>

namespace zunk::reg {

namespace {

bool IsExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    // With an error_code a missing or unreadable path gives false instead of throwing; links are
    // followed to their target.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return false;
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

} // namespace

std::string FindSysInfoProgram(std::string_view searchPath)
{
    for (const std::string_view name : kSysInfoPrograms) {
        std::size_t start = 0;
        // With "/a:" start goes 0, 3, 4: at 3, the size, the empty last entry is still read, and 4
        // ends the loop.
        while (start <= searchPath.size()) {
            std::size_t end = searchPath.find(':', start);
            if (end == std::string_view::npos)
                end = searchPath.size();
            const std::filesystem::path folder(searchPath.substr(start, end - start));
            // Empty and relative entries name the current folder: never start a program from there.
            if (folder.is_absolute()) {
                const std::filesystem::path candidate = folder / name;
                if (IsExecutableFile(candidate))
                    return candidate.string();
            }
            start = end + 1;
        }
    }
    return {};
}

} // namespace zunk::reg

/*
 * Keeps a list of files by what the system says they are rather than by path. AddPath asks the
 * system for a file's identity and hands it to Add, and Find compares a given identity with those
 * collected so far.
 */
#include "cli/CommandInputs.h"

#include <algorithm>

#include <QFile>

#if defined(_WIN32)
#include <filesystem>

#include "resources/FsPath.h"
#else
#include <sys/stat.h>
#endif

namespace zunk::cli {

void CommandInputs::AddPath(const QString& path, const QString& shownName)
{
#if defined(_WIN32)
    // The store's own opener tells the volume and file ID, as it does for the ROM.
    std::string reason;
    if (const auto handle = OpenPlatformRomFile(FsPath(path), reason))
        Add(handle->Identity(), shownName);
#else
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        Add(FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, shownName);
#endif
}

void CommandInputs::Add(FileIdentity identity, const QString& shownName)
{
    m_inputs.push_back(Input{identity, shownName});
}

const CommandInputs::Input* CommandInputs::Find(const FileIdentity& identity) const
{
    // With duplicates the earliest added wins. The pointer returned goes into the vector, so a
    // later Add may invalidate it.
    const auto it = std::find_if(m_inputs.begin(), m_inputs.end(),
                                 [&identity](const Input& input) { return input.identity == identity; });
    return it == m_inputs.end() ? nullptr : &*it;
}

} // namespace zunk::cli

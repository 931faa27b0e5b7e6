#pragma once

#include "level/RomFileHandle.h"

#if defined(_WIN32)

namespace zunk {

// A ROM file opened with a Win32 handle; reads and writes carry their offset in an OVERLAPPED.
class WindowsRomFileHandle final : public RomFileHandle {
public:
    // Takes ownership of an open handle (a HANDLE passed as void*) of the file path named when it was opened.
    WindowsRomFileHandle(void* handle, FileIdentity identity, std::filesystem::path path, bool writable,
                         std::string readOnlyReason);
    ~WindowsRomFileHandle() override;
    WindowsRomFileHandle(const WindowsRomFileHandle&) = delete;
    WindowsRomFileHandle& operator=(const WindowsRomFileHandle&) = delete;

    // Opens path for reading and writing, or for reading alone when writing is refused or not asked for.
    static std::unique_ptr<RomFileHandle> Open(const std::filesystem::path& path, std::string& reason,
                                               RomFileAccess access = RomFileAccess::ReadWriteWherePermitted);

    Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) override;
    Status Reserve(std::uint64_t offset, std::size_t size) override;
    Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t& written) override;
    Status Flush() override;
    Status Truncate(std::uint64_t length) override;
    Status State(RomFileState& state) override;
    FileIdentity Identity() const override { return m_identity; }
    bool Writable() const override { return m_writable; }
    const std::string& ReadOnlyReason() const override { return m_readOnlyReason; }

private:
    void* m_handle;
    FileIdentity m_identity;
    std::filesystem::path m_path;
    bool m_writable;
    std::string m_readOnlyReason;
};

} // namespace zunk

#endif

#pragma once

#include "level/RomFileHandle.h"

#if !defined(_WIN32)

namespace zunk {

// A ROM file opened with POSIX descriptors; reads and writes are positioned (pread/pwrite).
class PosixRomFileHandle final : public RomFileHandle {
public:
    // Takes ownership of an open descriptor of the file that path named when it was opened.
    PosixRomFileHandle(int fd, FileIdentity identity, std::filesystem::path path, bool writable,
                       std::string readOnlyReason);
    ~PosixRomFileHandle() override;
    PosixRomFileHandle(const PosixRomFileHandle&) = delete;
    PosixRomFileHandle& operator=(const PosixRomFileHandle&) = delete;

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
    Status PathState(PathNames& names) const;

    int m_fd;
    FileIdentity m_identity;
    std::filesystem::path m_path;
    bool m_writable;
    std::string m_readOnlyReason;
};

} // namespace zunk

#endif

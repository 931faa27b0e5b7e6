#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "level/RomFile.h"
#include "level/RomFileHandle.h"

namespace zunk::test {

// Faults to inject into the next files opened.
struct RomFaults {
    bool readOnly = false; // the file behaves as if only reading were allowed
    bool failRead = false;
    bool failWrite = false;
    bool failFlush = false;
    bool failReserve = false;     // the file system has no room for the level's holes
    int cutWriteAfter = -1;       // a write stops with a full disk after this many bytes (-1: never)
    bool failLaterWrites = false; // every write after a cut or failed one fails too, before writing anything
    int failWriteNumber = 0;      // the write with this number (from 1) fails with a full disk, writing nothing
    int cutFileAtWrite = 0;       // just before the write with this number, another program cuts the file...
    std::uint64_t cutFileTo = 0;  // ... to this many bytes
    int writes = 0;               // counts WriteAt calls that reached the file
    int flushes = 0;
};

// Wraps the platform's handle and fails where told to, as a disk or a permission would.
class FaultyRomFileHandle final : public RomFileHandle {
public:
    FaultyRomFileHandle(std::unique_ptr<RomFileHandle> inner, RomFaults& faults)
        : m_inner(std::move(inner)), m_faults(faults)
    {}

    Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) override
    {
        if (m_faults.failRead) {
            got = 0;
            return Status::Failure("Input/output error");
        }
        return m_inner->ReadAt(offset, out, got);
    }
    Status Reserve(std::uint64_t offset, std::size_t size) override
    {
        if (m_faults.failReserve)
            return Status::Failure("No space left on device");
        return m_inner->Reserve(offset, size);
    }
    Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t& written) override
    {
        written = 0;
        if (m_faults.failWrite || (m_faults.failLaterWrites && m_cut))
            return Status::Failure(m_cut ? "Input/output error" : "No space left on device");
        ++m_attempts;
        if (m_attempts == m_faults.failWriteNumber) {
            m_cut = true;
            return Status::Failure("No space left on device");
        }
        if (m_attempts == m_faults.cutFileAtWrite)
            if (auto st = m_inner->Truncate(m_faults.cutFileTo); !st.ok())
                return st;
        ++m_faults.writes;
        if (m_faults.cutWriteAfter >= 0 && std::size_t(m_faults.cutWriteAfter) < data.size()) {
            m_cut = true;
            if (auto st = m_inner->WriteAt(offset, data.first(std::size_t(m_faults.cutWriteAfter)), written); !st.ok())
                return st;
            return Status::Failure("No space left on device");
        }
        return m_inner->WriteAt(offset, data, written);
    }
    Status Flush() override
    {
        ++m_faults.flushes;
        if (m_faults.failFlush)
            return Status::Failure("Input/output error");
        return m_inner->Flush();
    }
    Status Truncate(std::uint64_t length) override { return m_inner->Truncate(length); }
    Status State(RomFileState& state) override { return m_inner->State(state); }
    FileIdentity Identity() const override { return m_inner->Identity(); }
    bool Writable() const override { return !m_faults.readOnly && m_inner->Writable(); }
    const std::string& ReadOnlyReason() const override
    {
        static const std::string kDenied = "Permission denied";
        return m_faults.readOnly ? kDenied : m_inner->ReadOnlyReason();
    }

private:
    std::unique_ptr<RomFileHandle> m_inner;
    RomFaults& m_faults;
    bool m_cut = false; // a write was cut short
    int m_attempts = 0; // writes asked for
};

// Installs the faulty opener for its lifetime and restores the platform's afterwards.
class ScopedFaultyOpener {
public:
    explicit ScopedFaultyOpener(RomFaults& faults)
    {
        SetRomFileOpener([&faults](const std::filesystem::path& path, std::string& reason,
                                   RomFileAccess access) -> std::unique_ptr<RomFileHandle> {
            auto inner = OpenPlatformRomFile(path, reason, access);
            if (!inner)
                return nullptr;
            return std::make_unique<FaultyRomFileHandle>(std::move(inner), faults);
        });
    }
    ~ScopedFaultyOpener() { SetRomFileOpener({}); }
    ScopedFaultyOpener(const ScopedFaultyOpener&) = delete;
    ScopedFaultyOpener& operator=(const ScopedFaultyOpener&) = delete;
};

} // namespace zunk::test

// LoadLevel and SaveLevel through the level store beside one bare read and one bare flushed
// write of the same 336 bytes of the same file; and the first save after the file is opened
// beside the first flushed write on a freshly opened descriptor.

#include <array>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QFile>

#include "bench/EditorFixture.h"
#include "bench/Timing.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"
#include "tests/common/RomFixture.h"

namespace {

using zunk::bench::EditorFixture;

// The fixture's window has level 1 loaded, so CurLevel is 1.
constexpr off_t kLevelOffset = zunk::LevelOffset(1);

// SkipWithError only marks the benchmark as failed and does not leave the function, so a caller
// must return at once when this gives false.
bool FixtureReady(benchmark::State& state)
{
    const EditorFixture& fixture = EditorFixture::Instance();
    if (fixture.Error().isEmpty())
        return true;
    state.SkipWithError(fixture.Error().toStdString().c_str());
    return false;
}

// A second descriptor on the fixture's ROM file for the bare transfers.
class RawFile {
public:
    RawFile() { Reopen(); }
    ~RawFile() { Close(); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    int Fd() const { return m_fd; }
    // Closes the old descriptor before opening the next, so at most one is held; if the open
    // fails, Fd() is -1, which callers test for.
    void Reopen()
    {
        Close();
        m_fd = ::open(QFile::encodeName(EditorFixture::Instance().RomPath()).constData(), O_RDWR | O_CLOEXEC);
    }

private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks the descriptor as gone, so a further Close does not close a number the system may
        // have handed out again.
        m_fd = -1;
    }
    int m_fd = -1;
};

void StoreLoadLevel(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    RawFile file;
    std::array<std::uint8_t, zunk::kPackedLevelSize> bytes{};
    bool loaded = true;
    bool read = file.Fd() >= 0;
    // The call stands to the left of && so that it runs every round; with the flag first, one
    // failure would short-circuit the rest and empty rounds would be timed.
    zunk::bench::TimePairs(
        state, "Store/LoadLevel", [&] { loaded = LoadLevel().ok() && loaded; },
        [&] {
            // pread takes its offset explicitly and leaves the file position alone, so every round
            // reads the same bytes; a short read counts as failure.
            read = ::pread(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size()) && read;
            benchmark::DoNotOptimize(bytes.data());
        },
        {.minRounds = 20000, .seconds = 3});
    // The flags hold any failure from any round and are examined only here, which keeps error
    // reporting out of the timed lambdas.
    if (!loaded)
        state.SkipWithError("LoadLevel failed");
    else if (!read)
        state.SkipWithError("pread failed");
}

void StoreSaveLevel(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    RawFile file;
    std::array<std::uint8_t, zunk::kPackedLevelSize> bytes{};
    bool saved = true;
    // Fills the buffer with the level's current bytes, so the bare writes below put back what the
    // file held rather than the zeros the array starts with.
    bool written =
        file.Fd() >= 0 && ::pread(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size());
    zunk::bench::TimePairs(
        state, "Store/SaveLevel", [&] { saved = SaveLevel().ok() && saved; },
        [&] {
            written = ::pwrite(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size()) && written;
            // The flush belongs to the timed work: pwrite alone may return with the data still in
            // the page cache. It too runs before the flag is consulted.
            written = ::fdatasync(file.Fd()) == 0 && written;
        },
        {.minRounds = 1000, .seconds = 10});
    if (!saved)
        state.SkipWithError("SaveLevel failed");
    else if (!written)
        state.SkipWithError("pwrite or fdatasync failed");
}

// Untimed on each side: the file opened afresh and the level read, as Open ROM and Load do.
void StoreFirstSave(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    const auto path = zunk::test::FsPath(EditorFixture::Instance().RomPath());
    RawFile file;
    std::array<std::uint8_t, zunk::kPackedLevelSize> bytes{};
    bool saved = true;
    bool written = true;
    // The lambdas come in pairs, set-up then timed work, first for the store and then for the bare
    // descriptor.
    zunk::bench::TimePairsAfterSetup(
        state, "Store/FirstSaveLevel",
        [&] {
            CloseRomFile();
            // Here the short circuit is wanted: the level is loaded only if the file opened, and a
            // failure of either stays in the flag through later rounds.
            saved = OpenRomFile(path) && LoadLevel().ok() && saved;
        },
        [&] { saved = SaveLevel().ok() && saved; },
        [&] {
            // A fresh descriptor each round makes the timed pwrite the first one on it; the read
            // then refills the buffer with what the file holds now.
            file.Reopen();
            written = file.Fd() >= 0
                      && ::pread(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size())
                      && written;
        },
        [&] {
            written = ::pwrite(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size()) && written;
            written = ::fdatasync(file.Fd()) == 0 && written;
        },
        {.minRounds = 300, .seconds = 10});
    if (!saved)
        state.SkipWithError("reopening, loading or the first SaveLevel failed");
    else if (!written)
        state.SkipWithError("the first pwrite or fdatasync failed");
}

} // namespace

// Iterations(1) stops the library from choosing its own repeat count, leaving the number of rounds
// to the minRounds and seconds given above; the registered name matches the one passed to the
// timing helper.
BENCHMARK(StoreLoadLevel)->Name("Store/LoadLevel")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StoreSaveLevel)->Name("Store/SaveLevel")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StoreFirstSave)->Name("Store/FirstSaveLevel")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

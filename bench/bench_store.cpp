// LoadLevel and SaveLevel through the level store against one bare read and one bare flushed
// write of the same 336 bytes of the same file.

#include <array>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QFile>

#include "bench/EditorFixture.h"
#include "bench/Timing.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"

namespace {

using zunk::bench::EditorFixture;

// The fixture's window has level 1 loaded, so CurLevel is 1.
constexpr off_t kLevelOffset = zunk::LevelOffset(1);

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
    RawFile() : m_fd(::open(QFile::encodeName(EditorFixture::Instance().RomPath()).constData(), O_RDWR | O_CLOEXEC)) {}
    ~RawFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    int Fd() const { return m_fd; }

private:
    int m_fd;
};

void StoreLoadLevel(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    bool ok = true;
    zunk::bench::TimeEach(state, [&] { ok = LoadLevel().ok() && ok; });
    if (!ok)
        state.SkipWithError("LoadLevel failed");
}

void StorePread(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    RawFile file;
    std::array<std::uint8_t, zunk::kPackedLevelSize> bytes{};
    bool ok = file.Fd() >= 0;
    zunk::bench::TimeEach(state, [&] {
        ok = ::pread(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size()) && ok;
        benchmark::DoNotOptimize(bytes.data());
    });
    if (!ok)
        state.SkipWithError("pread failed");
}

void StoreSaveLevel(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    bool ok = true;
    zunk::bench::TimeEach(state, [&] { ok = SaveLevel().ok() && ok; });
    if (!ok)
        state.SkipWithError("SaveLevel failed");
}

void StorePwriteFdatasync(benchmark::State& state)
{
    if (!FixtureReady(state))
        return;
    RawFile file;
    std::array<std::uint8_t, zunk::kPackedLevelSize> bytes{};
    bool ok = file.Fd() >= 0 && ::pread(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size());
    zunk::bench::TimeEach(state, [&] {
        ok = ::pwrite(file.Fd(), bytes.data(), bytes.size(), kLevelOffset) == ssize_t(bytes.size()) && ok;
        ok = ::fdatasync(file.Fd()) == 0 && ok;
    });
    if (!ok)
        state.SkipWithError("pwrite or fdatasync failed");
}

} // namespace

BENCHMARK(StoreLoadLevel)->Name("Store/LoadLevel")->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.03)->Repetitions(30);
BENCHMARK(StorePread)->Name("Store/pread_336")->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.03)->Repetitions(30);
BENCHMARK(StoreSaveLevel)->Name("Store/SaveLevel")->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(30);
BENCHMARK(StorePwriteFdatasync)->Name("Store/pwrite_fdatasync_336")->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(30);

// The benchmark program: the level view, painting and the level store on the offscreen platform,
// and, given an X display, the start-up of the editor and of a peer program. Prints one table
// of every figure against its floor and exits non-zero when a target is missed.
//
// Own options (before Google Benchmark's): --x-display=:N  start-up figures on that display;
// --editor=PATH  the editor binary (default: the one built with the benchmarks);
// --peer=PROGRAM  the peer program (default ghex); --startup-runs=N  launches of each (default 12).

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "bench/EditorFixture.h"
#include "bench/TableReporter.h"
#include "bench/bench_startup.h"

namespace {

using zunk::bench::Comparison;

struct Options {
    std::string display;
    std::string editor = ZUNK_EDITOR_BINARY;
    std::string peer = "ghex";
    int startupRuns = 12;
};

// Takes our own options out of argv, leaving the rest to Qt and Google Benchmark.
Options TakeOptions(int& argc, char** argv)
{
    Options options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const auto value = [&](std::string_view prefix) { return std::string(arg.substr(prefix.size())); };
        if (arg.starts_with("--x-display="))
            options.display = value("--x-display=");
        else if (arg.starts_with("--editor="))
            options.editor = value("--editor=");
        else if (arg.starts_with("--peer="))
            options.peer = value("--peer=");
        else if (arg.starts_with("--startup-runs="))
            options.startupRuns = std::max(10, std::atoi(value("--startup-runs=").c_str()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return options;
}

std::vector<Comparison> Comparisons(const Options& options)
{
    using Q = Comparison::Quantity;
    const std::string peer = options.peer;
    return {
        {"Affiche (full redraw)", "Redraw/Affiche", "memcpy 448x384x4 bytes", "Redraw/memcpy_448x384x4", Q::Time, 10.0,
         std::nullopt},
        {"Painting move", "Paint/MouseMove", "16x16 copy + repaint of the cell", "Paint/copy16x16_repaint", Q::Time, 3.0,
         50e-6},
        {"LoadLevel", "Store/LoadLevel", "pread of 336 bytes", "Store/pread_336", Q::Time, 1.5, std::nullopt},
        {"SaveLevel", "Store/SaveLevel", "pwrite + fdatasync of 336 bytes", "Store/pwrite_fdatasync_336", Q::Time, 1.5,
         std::nullopt},
        {"Start-up to first window", "StartUp/zunk", peer + " (peer)", "StartUp/" + peer, Q::Time, std::nullopt, 0.100},
        {"Start-up peak memory (RSS)", "StartUp/zunk", peer + " (peer)", "StartUp/" + peer, Q::Memory, std::nullopt,
         40e6},
    };
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = TakeOptions(argc, argv);
    // The in-process figures need no display; launched programs get the X display instead.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (!options.display.empty())
        zunk::bench::RegisterStartUpBenchmarks(options.display,
                                               {{"zunk", {options.editor}, "ZUNK"}, {options.peer, {options.peer}, ""}},
                                               options.startupRuns);

    // A run limited to some benchmarks is judged only by those that ran.
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool partial = !(filter.empty() || filter == "." || filter == "all");
    zunk::bench::TableReporter reporter(Comparisons(options), partial);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    zunk::bench::EditorFixture::Release();
    return reporter.AllTargetsMet() ? 0 : 1;
}

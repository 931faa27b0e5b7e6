// The benchmark program: the level view, painting and the level store on the offscreen platform;
// given X displays, the start-up of the editor beside a minimal Qt window and a peer program, and
// the real-screen figures beside two floor programs. Prints one table of every figure against
// its floor: pass, miss or too close to call, with the ratio's confidence interval. Exits 1 when
// a target is clearly missed, 2 when a figure could not be measured, 0 otherwise.
//
// Own options (before Google Benchmark's): --x-display=:N  start-up figures on that display;
// --screen-display=:M  real-screen figures on that display (one of their own);
// --editor=PATH  the editor binary (default: the one built with the benchmarks);
// --peer=PROGRAM  the peer program (default ghex); --startup-runs=N  launch rounds at least (default 12);
// --check-rows  runs each command row's two programs once, checks how they exit, and measures nothing.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "bench/CommandRow.h"
#include "bench/EditorFixture.h"
#include "bench/IdleProcessor.h"
#include "bench/TableReporter.h"
#include "bench/bench_cli.h"
#include "bench/bench_screen.h"
#include "bench/bench_startup.h"

namespace {

using zunk::bench::Comparison;

struct Options {
    std::string display;
    std::string screenDisplay;
    std::string editor = ZUNK_EDITOR_BINARY;
    std::string peer = "ghex";
    int startupRuns = 12;
    bool checkRows = false;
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
        else if (arg.starts_with("--screen-display="))
            options.screenDisplay = value("--screen-display=");
        else if (arg.starts_with("--editor="))
            options.editor = value("--editor=");
        else if (arg.starts_with("--peer="))
            options.peer = value("--peer=");
        else if (arg == "--check-rows")
            options.checkRows = true;
        else if (arg.starts_with("--startup-runs="))
            options.startupRuns = std::max(10, std::atoi(value("--startup-runs=").c_str()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return options;
}

Comparison Row(std::string figure, std::string benchmark, std::string side, std::string floorLabel,
               std::string floorBenchmark, std::string floorSide, Comparison::Quantity quantity,
               std::optional<double> maxRatio = std::nullopt, std::optional<double> below = std::nullopt)
{
    return {std::move(figure),
            std::move(benchmark),
            std::move(side),
            std::move(floorLabel),
            std::move(floorBenchmark),
            std::move(floorSide),
            quantity,
            maxRatio,
            below};
}

std::vector<Comparison> Comparisons(const Options& options)
{
    using Q = Comparison::Quantity;
    using namespace zunk::bench;
    const std::string peer = options.peer;
    const std::string cairo = peer + "-cairo";
    const std::string like = "Qt window laid out as the editor's";
    std::vector<Comparison> rows = {
        Row("Affiche (full redraw)", "Redraw/Affiche", kFigure, "memcpy 448x384x4 bytes", "", kFloor, Q::Time, 10.0),
        Row("Painting move, events drained", "Paint/MouseMove", kFigure, "16x16 copy + repaint, events drained", "",
            kFloor, Q::Time, 3.0, 50e-6),
        Row("LoadLevel", "Store/LoadLevel", kFigure, "pread of 336 bytes", "", kFloor, Q::Time, 1.5),
        Row("SaveLevel", "Store/SaveLevel", kFigure, "pwrite + fdatasync of 336 bytes", "", kFloor, Q::Time, 1.5),
        Row("First SaveLevel after OpenRomFile", "Store/FirstSaveLevel", kFigure, "first pwrite + fdatasync, new fd",
            "", kFloor, Q::Time, 1.5),
        // The window rows are judged against a Qt window with the same widgets in the same places;
        // the bare windows beside it show what the widgets themselves cost.
        Row("Start-up to first paint", kStartUp, "zunk", like, "", "qtlike", Q::Time, 1.1, 0.100),
        Row("Start-up to first paint", kStartUp, "zunk", "minimal Qt window", "", "qtwindow", Q::Time),
        Row("Start-up to first paint", kStartUp, "zunk", "minimal Qt window, one line of text", "", "qttext", Q::Time),
        Row("Start-up to first paint", kStartUpPeer, "zunk", peer + " (peer)", "", peer, Q::Time),
        Row("Start-up to first paint", kStartUpPeer, "zunk", peer + ", GSK_RENDERER=cairo", "", cairo, Q::Time),
        Row("Resident memory at first paint", kStartUp, ResidentSide("zunk"), "minimal Qt window", "",
            ResidentSide("qtwindow"), Q::Memory, std::nullopt, 40e6),
        Row("Resident memory at first paint", kStartUp, ResidentSide("zunk"), like, "", ResidentSide("qtlike"),
            Q::Memory),
        Row("Resident memory at first paint", kStartUpPeer, ResidentSide("zunk"), peer + ", GSK_RENDERER=cairo", "",
            ResidentSide(cairo), Q::Memory),
        // The like floor through the same Open dialog and Load: the memory the editor keeps beyond
        // what that dialog leaves in any program that runs it.
        Row("Resident memory after Open ROM + Load", kScreenClick, kResidentAfterLoad,
            like + ", after the same Open dialog + Load", kScreenClick, kResidentAfterLoadLike, Q::Memory, 1.1),
        Row("Resident memory after Open ROM + Load", kScreenClick, kResidentAfterLoad, "minimal Qt window, first paint",
            kStartUp, ResidentSide("qtwindow"), Q::Memory),
        Row("Screen: click to cell shown", kScreenClick, "zunk", like, "", "like", Q::Time, 1.1),
        Row("Screen: click to cell shown", kScreenClickBare, "zunk", "bare Qt view: memcpy + repaint", "", "qt",
            Q::Time),
        Row("Screen: click to cell shown", kScreenClickBare, "zunk", "Xlib: XPutImage", "", "xlib", Q::Time),
        Row("Screen: Show Symbols to last cell", kScreenShowSymbols, "zunk", like, "", "like", Q::Time, 1.1),
        Row("Screen: Show Symbols to last cell", kScreenShowSymbolsBare, "zunk", "bare Qt view: memcpy + repaint", "",
            "qt", Q::Time),
        Row("Screen: Show Symbols to last cell", kScreenShowSymbolsBare, "zunk", "Xlib: XPutImage", "", "xlib",
            Q::Time),
        Row("Screen: CPU per painting move", kScreenDrag, "zunk", like, "", "like", Q::Time, 1.2),
        Row("Screen: CPU per painting move", kScreenDragBare, "zunk", "bare Qt view: memcpy + repaint", "", "qt",
            Q::Time),
        Row("Screen: CPU per painting move", kScreenDragBare, "zunk", "Xlib: XPutImage", "", "xlib", Q::Time),
    };
    return rows;
}

// Whole-process commands beside their floor programs. A row is one CommandRow, for example
//     {"zunk-cli check, one ROM", "Command/check", {cli, "check", rom}, "cat of the ROM", {"cat", rom}, 1.5},
// with `cli` the tool's path (a compile definition, as ZUNK_EDITOR_BINARY) and `rom` a fixture file.
std::vector<zunk::bench::CommandRow> CommandRows(const Options&)
{
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = TakeOptions(argc, argv);
    // Before any thread starts, so every thread of this process stays on the one processor.
    if (const auto pinned = zunk::bench::PinToIdleProcessor(0.5); pinned.cpu >= 0)
        std::fprintf(stderr, "zunk_bench: in-process figures on processor %d (%.0f%% idle over 0.5 s)\n", pinned.cpu,
                     pinned.idleShare * 100.0);
    else
        std::fprintf(stderr, "zunk_bench: not pinned to one processor: %s\n", pinned.error.c_str());
    // The in-process figures need no display; launched programs get the X display instead.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (!options.display.empty()) {
        using zunk::bench::LaunchTarget;
        const LaunchTarget editor = {"zunk", {options.editor}, {}, "ZUNK"};
        // A round of the floors takes about 0.15 s; one of the peer 0.4 s, and it has no target.
        zunk::bench::RegisterStartUpBenchmark(zunk::bench::kStartUp, options.display,
                                              {editor,
                                               {"qtlike", {ZUNK_QT_LIKE_FLOOR}, {}, "Qt like floor"},
                                               {"qtwindow", {ZUNK_QT_WINDOW_FLOOR}, {}, "Qt floor window"},
                                               {"qttext", {ZUNK_QT_WINDOW_FLOOR, "text"}, {}, "Qt floor window"}},
                                              {.minRounds = options.startupRuns, .seconds = 45});
        zunk::bench::RegisterStartUpBenchmark(zunk::bench::kStartUpPeer, options.display,
                                              {editor,
                                               {options.peer, {options.peer}, {}, ""},
                                               {options.peer + "-cairo", {options.peer}, {"GSK_RENDERER=cairo"}, ""}},
                                              {.minRounds = options.startupRuns, .maxRounds = options.startupRuns});
    }
    if (!options.screenDisplay.empty())
        zunk::bench::RegisterScreenBenchmarks(
            options.screenDisplay, {options.editor, ZUNK_QT_VIEW_FLOOR, ZUNK_XLIB_VIEW_FLOOR, ZUNK_QT_LIKE_FLOOR});

    // A run limited to some benchmarks is judged only by those that ran.
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool partial = !(filter.empty() || filter == "." || filter == "all");
    std::vector<Comparison> rows = Comparisons(options);
    for (const zunk::bench::CommandRow& row : CommandRows(options))
        rows.push_back(zunk::bench::AddCommandRow(row));
    for (Comparison& row : zunk::bench::RegisterCliBenchmarks())
        rows.push_back(std::move(row));
    if (options.checkRows)
        return zunk::bench::CheckCommandRows() ? 0 : 1;
    zunk::bench::TableReporter reporter(std::move(rows), partial);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    zunk::bench::EndScreenSession();
    zunk::bench::EditorFixture::Release();
    return reporter.ExitStatus();
}

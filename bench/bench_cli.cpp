// zunk-cli, whole process: each command beside the floor program (linked with the same
// libraries, it starts and exits) and beside tools no one here wrote doing the same job; and
// the sizes of the patches of a one-level edit beside the npm bps CLI's and beside one IPS
// record per changed run.
#include "bench/bench_cli.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/CliFixture.h"
#include "bench/CommandRow.h"

namespace zunk::bench {

namespace {

constexpr const char* kPatchSizeBenchmark = "Cli/PatchSize";

// The set-up's failures fail the figures that need it, with the first as the reason.
bool FixtureReady(benchmark::State& state)
{
    const auto& problems = CliFixture::Instance().Problems();
    if (problems.empty())
        return true;
    state.SkipWithError(("set-up failed: " + problems.front()).c_str());
    return false;
}

// Bytes of an IPS patch that writes one record for every run of changed bytes: the header, a
// 3-byte offset, 2-byte size and the bytes of each run, and the end marker.
double IpsRunBound(const QByteArray& a, const QByteArray& b)
{
    double bytes = 5 + 3;
    qsizetype i = 0;
    while (i < b.size()) {
        if (i < a.size() && a[i] == b[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < b.size() && end - i < 0xFFFF && !(end < a.size() && a[end] == b[end]))
            ++end;
        bytes += 5 + double(end - i);
        i = end;
    }
    return bytes;
}

double FileSize(const std::string& path)
{
    return double(QFile(QString::fromStdString(path)).size());
}

// Makes the BPS and IPS patches of one pair of files with zunk-cli and the BPS patch with the npm
// bps CLI, and records their sizes under `prefix` + side; false, with the state told, on a failure.
bool PatchSizesOf(benchmark::State& state, const char* original, const char* modified, const std::string& prefix)
{
    const CliFixture& fixture = CliFixture::Instance();
    const std::string cli = CliFixture::Cli();
    const std::string bps = fixture.Path("out/size.bps");
    const std::string npmBps = fixture.Path("out/size-npm.bps");
    const std::string ips = fixture.Path("out/size.ips");
    for (const std::string& path : {bps, npmBps, ips})
        QFile::remove(QString::fromStdString(path));
    const int zunkBps =
        CliFixture::Run({cli, "patch", "create", fixture.Path(original), fixture.Path(modified), "-o", bps});
    const int npm =
        CliFixture::Run({CliFixture::NpmBps(), "create", fixture.Path(original), fixture.Path(modified), npmBps});
    const int zunkIps =
        CliFixture::Run({cli, "patch", "create", fixture.Path(original), fixture.Path(modified), "-o", ips});
    if (zunkBps != 0 || npm != 0 || zunkIps != 0) {
        state.SkipWithError(zunkBps != 0 ? "zunk-cli patch create (BPS) failed"
                            : npm != 0   ? "the npm bps CLI's create failed"
                                         : "zunk-cli patch create (IPS) failed");
        return false;
    }
    const double ipsBound = IpsRunBound(fixture.Read(original), fixture.Read(modified));
    const std::pair<const char*, double> sizes[] = {{"zunk-bps", FileSize(bps)},
                                                    {"npm-bps", FileSize(npmBps)},
                                                    {"zunk-ips", FileSize(ips)},
                                                    {"ips-runs", ipsBound}};
    for (const auto& [side, bytes] : sizes) {
        Samples::Record(kPatchSizeBenchmark, prefix + side, {bytes});
        state.counters[prefix + side] = bytes;
    }
    return true;
}

void PatchSizes(benchmark::State& state)
{
    for (auto _ : state)
        if (!PatchSizesOf(state, "rom.nes", "edited.nes", "")
            || !PatchSizesOf(state, "big.nes", "big-edited.nes", "big-"))
            return;
}

// A path in a folder on a memory file system where there is one, for render's pictures: their
// flush there costs nothing, so the render rows weigh drawing and encoding (tmxrasterizer, beside
// it, does not flush at all) and not the latency of a disk the neighbours are writing to. The
// flushed output is weighed by the export and import rows.
std::string MemoryPath(const char* name)
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/zunkbench-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/zunkbench-XXXXXX"));
    return (folder.path() + QLatin1Char('/') + QString::fromLatin1(name)).toStdString();
}

// The rows whose figure is a command run to its end, beside the floor or a peer tool.
std::vector<CommandRow> CommandRows(const CliFixture& f)
{
    const std::string cli = CliFixture::Cli();
    const std::string floor = CliFixture::Floor();
    const std::string floorLabel = "floor: start and exit";
    const std::string level = std::to_string(CliFixture::kEditedLevel);
    const std::string bps = CliFixture::NpmBps();
    const std::vector<std::string> render = {
        cli, "render", f.Path("rom.nes"), "all", "-o", MemoryPath("atlas.png"), "--force"};
    const std::vector<std::string> diff = {cli, "diff", f.Path("rom.nes"), f.Path("edited.nes")};

    std::vector<CommandRow> rows;
    // Beside a C program that starts, reads the ROM and exits: what zunk-cli's libraries and its
    // start-up cost, as git's textconv pays it once per ROM per diff.
    const std::string startRead = ZUNK_START_READ_FLOOR;
    const std::string startReadLabel = "C floor: start, read the ROM, exit";
    rows.push_back(Row("zunk-cli start and exit (--version)", "Cli/StartC", {cli, "--version"}, startReadLabel,
                       {startRead, f.Path("rom.nes")}, 2.5));
    rows.push_back(Row("zunk-cli info", "Cli/InfoC", {cli, "info", f.Path("rom.nes")}, startReadLabel,
                       {startRead, f.Path("rom.nes")}, 2.5));
    rows.push_back(Row("zunk-cli export 5 -o -", "Cli/ExportC", {cli, "export", f.Path("rom.nes"), level, "-o", "-"},
                       startReadLabel, {startRead, f.Path("rom.nes")}, 2.5));
    // A few milliseconds a round, all of it loading: a burst of the neighbours' work on the
    // caches moved one whole row by a tenth, so their rounds are spread over the run.
    for (std::size_t k = rows.size() - 3; k < rows.size(); ++k)
        rows[k].blocks = 3;
    rows.push_back(Row("zunk-cli info", "Cli/Info", {cli, "info", f.Path("rom.nes")}, floorLabel, {floor}, 1.5));
    // To standard output, as git's textconv runs it; to a file, the file and its folder are
    // flushed to the disk, which costs what the disk makes it cost, so that row has no target.
    rows.push_back(Row("zunk-cli export 5 -f txt -o -", "Cli/ExportTxt",
                       {cli, "export", f.Path("rom.nes"), level, "-f", "txt", "-o", "-"}, floorLabel, {floor}, 1.5));
    rows.push_back(Row("zunk-cli export 5 -f txt -o FILE", "Cli/ExportTxtFile",
                       {cli, "export", f.Path("rom.nes"), level, "-f", "txt", "-o", f.Path("out/level.txt"), "--force"},
                       floorLabel, {floor}, std::nullopt));
    rows.push_back(Row("zunk-cli diff, one level edited", "Cli/Diff", diff, floorLabel, {floor, "--exit", "1"}, 1.5));
    rows.back().expectedExit = 1;
    // Both to a file through the same launcher: cmp stops at the first difference when it writes
    // to /dev/null.
    const std::string launch = ZUNK_PEAK_RSS;
    std::vector<std::string> diffToFile = {launch, f.Path("out/diff.rss"), f.Path("out/diff.txt")};
    diffToFile.insert(diffToFile.end(), diff.begin(), diff.end());
    rows.push_back(Row(
        "zunk-cli diff, one level edited, to a file", "Cli/DiffCmp", diffToFile, "cmp -l of the same files, to a file",
        {launch, f.Path("out/cmp.rss"), f.Path("out/cmp.txt"), "cmp", "-l", f.Path("rom.nes"), f.Path("edited.nes")},
        2.5));
    rows.back().expectedExit = 1;
    // Render's work is drawing 19 million pixels and deflating them, judged beside the same atlas
    // made and encoded alone in this process (below); the start-up beside it is the floor's
    // own, here for the record: against it the same render was under 3x while the floor loaded
    // Qt Gui too, and is over 4x since it loads Qt Core alone.
    rows.push_back(Row("zunk-cli render all", "Cli/Render", render, floorLabel, {floor}, std::nullopt, 15));
    rows.back().derived = [](const std::map<std::string, double>& round) {
        return std::map<std::string, double>{{"beyond-start", round.at(kFigure) - round.at(kFloor)}};
    };
    rows.push_back(Row("zunk-cli render all (112 levels)", "Cli/RenderTiled", render, "tmxrasterizer, one level's map",
                       {"tmxrasterizer", f.Path("one/level.tmx"), MemoryPath("tiled.png")}, 1.0, 15));
    // Render draws on every processor it may use, which the neighbours share: its rounds are
    // spread over the run, so that the ratio is render's under the run's load, not a moment's.
    rows.back().blocks = 3;
    // Tiled's rasterizer is a Qt program too: it gets the display-free platform.
    rows.back().env = {"QT_QPA_PLATFORM=offscreen"};
    // Beside a writer of the same files flushed the same way: one fdatasync each, then the
    // folder (the maps the set-up exported, replaced each round as --force replaces them). On
    // a disk, not tmpfs, where the flushes cost.
    rows.push_back(Row("zunk-cli export all -f tmx", "Cli/ExportTmx",
                       {cli, "export", f.Path("rom.nes"), "all", "-f", "tmx", "-o", f.Path("out/maps"), "--force"},
                       "writer of the same files, one fdatasync each, then the folder",
                       {ZUNK_WRITE_FLOOR, f.Path("maps"), f.Path("out/maps-floor")}, 1.5, 30));
    rows.back().moreSides = {{"start", {floor}}};
    // A flush waits for whatever else the disk is writing: more rounds, spread over the run.
    rows.back().blocks = 6;
    rows.back().budgetSeconds = 40.0;
    const std::string restore = ZUNK_RESTORE_THEN;
    // The maps hold another ROM's levels, which a merge would keep: --as-level puts them in whole.
    // Beside Qt's XML reader going through the same maps and tileset after the same copy: what
    // ZUNK adds to the parse its reader is built on (the checks, the cells' numbers, the level
    // rules, 112 levels written and flushed) stays within one and a half times the parse. Beside
    // the start-up alone for the record (3x while the floor loaded Qt Gui too).
    std::vector<std::string> parseMaps = {restore, f.Path("import-before.nes"), f.Path("import.nes"), floor};
    for (const QString& name :
         QDir(QString::fromStdString(f.Path("maps"))).entryList({QStringLiteral("*.tmx"), QStringLiteral("*.tsx")}))
        parseMaps.insert(parseMaps.end(), {"--parse", f.Path(("maps/" + name).toUtf8().constData())});
    rows.push_back(Row("zunk-cli import of 112 changed levels", "Cli/ImportTmx",
                       {restore, f.Path("import-before.nes"), f.Path("import.nes"), cli, "import", f.Path("import.nes"),
                        f.Path("maps"), "--as-level"},
                       "Qt's XML reader through the same maps, after the same copy", parseMaps, 2.5));
    rows.back().moreSides = {{"start", {restore, f.Path("import-before.nes"), f.Path("import.nes"), floor}}};
    // Every map edited and every level changed in the ROM since, elsewhere: 112 merges, each
    // writing its level, beside the same import writing the maps' levels whole, as --force did
    // before imports merged. The merge's own work is reading the bases and three cells a cell.
    const std::vector<std::string> merge = {restore,  f.Path("merge-before.nes"), f.Path("merge.nes"), cli,
                                            "import", f.Path("merge.nes"),        f.Path("merge-maps")};
    std::vector<std::string> whole = merge;
    whole.push_back("--as-level");
    rows.push_back(Row("zunk-cli import of 112 maps merged", "Cli/ImportMerged", merge,
                       "the same import, each level replaced (--as-level)", whole, 1.5));
    rows.push_back(Row(
        "zunk-cli patch create, 4 MiB BPS", "Cli/PatchCreate",
        {cli, "patch", "create", f.Path("big.nes"), f.Path("big-edited.nes"), "-o", f.Path("out/big.bps"), "--force"},
        "npm bps create", {bps, "create", f.Path("big.nes"), f.Path("big-edited.nes"), f.Path("out/big-npm.bps")},
        std::nullopt, 10));
    rows.push_back(Row(
        "zunk-cli patch apply, 4 MiB BPS", "Cli/PatchApply",
        {cli, "patch", "apply", f.Path("big.nes"), f.Path("big.bps"), "-o", f.Path("out/big-applied.nes"), "--force"},
        "npm bps apply, same patch",
        {bps, "apply", f.Path("big.bps"), f.Path("big.nes"), f.Path("out/big-npm-applied.nes")}, std::nullopt, 10));
    return rows;
}

} // namespace

std::vector<Comparison> RegisterCliBenchmarks()
{
    const CliFixture& fixture = CliFixture::Instance();
    for (const std::string& problem : fixture.Problems())
        std::fprintf(stderr, "zunk-cli figures, set-up: %s\n", problem.c_str());

    std::vector<Comparison> rows;
    for (const CommandRow& row : CommandRows(fixture)) {
        rows.push_back(AddCommandRow(row));
        if (row.name == "Cli/ExportTmx" || row.name == "Cli/ImportTmx")
            AddBesideLast(rows,
                          row.name == "Cli/ImportTmx" ? "floor: start and exit, after the same copy"
                                                      : "floor: start and exit",
                          "start");
    }

    // How much of render is making and encoding its atlas, measured alone in this process.
    Comparison renderPng;
    renderPng.figure = "zunk-cli render all";
    renderPng.benchmark = "Cli/Render";
    renderPng.floorLabel = "atlas made and encoded alone, in process";
    renderPng.floorBenchmark = kAtlasPngBenchmark;
    renderPng.floorSide = "zunk";
    rows.push_back(renderPng);
    // The process adds nothing but its start to that work: beyond the start-up floor's time, no
    // slower than the atlas alone on one processor.
    Comparison renderWork = renderPng;
    renderWork.figure = "zunk-cli render all, beyond start-up";
    renderWork.side = "beyond-start";
    renderWork.maxRatio = 1.0;
    rows.push_back(renderWork);
    RegisterAtlasPngBenchmark(rows);
    RegisterMapImportBenchmarks(rows);
    RegisterWholeFileBenchmarks(rows);

    benchmark::RegisterBenchmark(kPatchSizeBenchmark, [](benchmark::State& state) {
        if (FixtureReady(state))
            PatchSizes(state);
    })->Iterations(1);
    Comparison bpsSize;
    bpsSize.figure = "BPS patch size, one-level edit";
    bpsSize.benchmark = kPatchSizeBenchmark;
    bpsSize.side = "zunk-bps";
    bpsSize.floorLabel = "npm bps create, same pair";
    bpsSize.floorSide = "npm-bps";
    bpsSize.quantity = Comparison::Quantity::Memory;
    bpsSize.maxRatio = 1.0;
    rows.push_back(bpsSize);
    Comparison ipsSize = bpsSize;
    ipsSize.figure = "IPS patch size, one-level edit";
    ipsSize.side = "zunk-ips";
    ipsSize.floorLabel = "one IPS record per changed run";
    ipsSize.floorSide = "ips-runs";
    rows.push_back(ipsSize);
    // The 4 MiB pair of the patch figures, for the record: no target.
    Comparison bigBps = bpsSize;
    bigBps.figure = "BPS patch size, 4 MiB pair";
    bigBps.side = "big-zunk-bps";
    bigBps.floorSide = "big-npm-bps";
    bigBps.maxRatio.reset();
    rows.push_back(bigBps);
    Comparison bigIps = ipsSize;
    bigIps.figure = "IPS patch size, 4 MiB pair";
    bigIps.side = "big-zunk-ips";
    bigIps.floorSide = "big-ips-runs";
    bigIps.maxRatio.reset();
    rows.push_back(bigIps);
    return rows;
}

} // namespace zunk::bench

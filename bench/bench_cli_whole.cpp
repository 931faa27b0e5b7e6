// zunk-cli's work on whole files at sizes no ROM reaches, where the cost of each byte shows: diff
// of a 64 MiB pair beside cmp -l (both writing to a file), patch create of 4 MiB pairs of
// unrelated, periodic and one-level-edited data beside the floor reading both files, of 1, 16
// and 64 MiB unrelated, periodic and scattered pairs beside a pure read of both files, with the
// cost per MiB at 64 MiB against that at 1 MiB, of a 1 MiB unrelated pair beside the npm bps CLI,
// and render enlarged. Peak memory, taken from a small launcher: diff's under 32 MB whatever the files,
// and what create and info need beyond their start, per byte of the files they read, for pairs
// that differ in every other byte and for the 4 MiB pairs, and info's of an IPS patch of 64 MiB of
// one-byte records.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench/CliFixture.h"
#include "bench/CommandRow.h"
#include "bench/Samples.h"
#include "bench/bench_cli.h"
#include "tests/common/RomFixture.h"

namespace zunk::bench {

namespace {

constexpr qsizetype kMiB = qsizetype(1) << 20;
constexpr const char* kMemoryBenchmark = "Cli/WholeFileMemory";
constexpr int kMemoryRuns = 3;

// A few bytes changed every 256 KiB, so that a pair differs all through.
QByteArray Scattered(QByteArray bytes)
{
    for (qsizetype at = 256 * 1024; at < bytes.size(); at += 256 * 1024)
        for (qsizetype i = at; i < at + 16 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

// The files, made once in a temporary folder.
class WholeFiles {
public:
    static const WholeFiles& Instance()
    {
        static const WholeFiles files;
        return files;
    }
    std::string Path(const char* name) const { return m_files.Path(QString::fromUtf8(name)).toStdString(); }
    double Size(const char* name) const
    {
        return double(test::RomFixture::Read(m_files.Path(QString::fromUtf8(name))).size());
    }

private:
    WholeFiles()
    {
        const auto write = [this](const char* name, const QByteArray& bytes) {
            m_files.Write(QString::fromUtf8(name), bytes);
        };
        const int level = CliFixture::kEditedLevel;
        QByteArray a = test::RomFixture::MakeBytes(64 * kMiB, 3);
        write("diff-a.nes", a);
        write("diff-b.nes", Scattered(EditOneLevel(a, level)));
        // Every other byte differs.
        for (const auto& [size, first, second] : {std::tuple{16 * kMiB, "every16-a.nes", "every16-b.nes"},
                                                  std::tuple{64 * kMiB, "every64-a.nes", "every64-b.nes"}}) {
            a = test::RomFixture::MakeBytes(size, 4);
            write(first, a);
            for (qsizetype i = 1; i < a.size(); i += 2)
                a[i] = static_cast<char>(a[i] ^ 0xFF);
            write(second, a);
        }
        for (const auto& [size, first, second] : {std::tuple{kMiB, "random1-a.nes", "random1-b.nes"},
                                                  std::tuple{4 * kMiB, "random4-a.nes", "random4-b.nes"},
                                                  std::tuple{16 * kMiB, "random16-a.nes", "random16-b.nes"},
                                                  std::tuple{64 * kMiB, "random64-a.nes", "random64-b.nes"}}) {
            write(first, test::RomFixture::MakeBytes(size, 5));
            write(second, test::RomFixture::MakeBytes(size, 6));
        }
        // 1 KiB of seeded bytes over and over, then edited as the big pairs are; and seeded
        // bytes with a few changed every 256 KiB.
        for (const auto& [mib, name] : {std::pair{4, "periodic"}, std::pair{1, "periodic1"},
                                        std::pair{16, "periodic16"}, std::pair{64, "periodic64"}}) {
            a = test::RomFixture::MakeBytes(kMiB / 1024, 7).repeated(mib * 1024);
            write((std::string(name) + "-a.nes").c_str(), a);
            write((std::string(name) + "-b.nes").c_str(), Scattered(EditOneLevel(a, level)));
        }
        for (const auto& [mib, name] :
             {std::pair{1, "scattered1"}, std::pair{16, "scattered16"}, std::pair{64, "scattered64"}}) {
            a = test::RomFixture::MakeBytes(mib * kMiB, 9);
            write((std::string(name) + "-a.nes").c_str(), a);
            write((std::string(name) + "-b.nes").c_str(), Scattered(EditOneLevel(a, level)));
        }
        a = test::RomFixture::MakeBytes(4 * kMiB, 8);
        write("level-a.nes", a);
        write("level-b.nes", EditOneLevel(a, level));
        write("rom.nes", test::RomFixture::MakeBytes(test::kTypicalRomSize, 1));
        // 64 MiB of IPS records of one byte each, every other byte, round and round the 16 MiB
        // that offsets reach (skipping the one that reads as "EOF").
        QByteArray ips = "PATCH";
        ips.reserve(64 * kMiB + 16);
        for (std::uint32_t i = 0; ips.size() < 64 * kMiB - 6; ++i) {
            const std::uint32_t offset = (i * 2) & 0xFFFFFF;
            if (offset == 0x454F46)
                continue;
            const char record[] = {char(offset >> 16), char(offset >> 8 & 0xFF), char(offset & 0xFF), 0, 1, char(i)};
            ips.append(record, sizeof record);
        }
        write("ones.ips", ips + "EOF");
    }

    test::RomFixture m_files;
};

// argv run through the launcher: standard output to a file, the peak memory to another.
std::vector<std::string> Launched(const std::string& name, std::vector<std::string> argv)
{
    const WholeFiles& files = WholeFiles::Instance();
    std::vector<std::string> launched = {ZUNK_PEAK_RSS, files.Path(("rss-" + name).c_str()),
                                         files.Path(("out-" + name).c_str())};
    launched.insert(launched.end(), argv.begin(), argv.end());
    return launched;
}

std::vector<std::string> Create(const char* pair)
{
    const WholeFiles& f = WholeFiles::Instance();
    const std::string p = pair;
    return {CliFixture::Cli(),
            "patch",
            "create",
            f.Path((p + "-a.nes").c_str()),
            f.Path((p + "-b.nes").c_str()),
            "-o",
            f.Path(("out-" + p + ".bps").c_str()),
            "--force"};
}

std::vector<std::string> ReadBoth(const char* pair)
{
    const WholeFiles& f = WholeFiles::Instance();
    const std::string p = pair;
    return {CliFixture::Floor(), "--read", f.Path((p + "-a.nes").c_str()), "--read", f.Path((p + "-b.nes").c_str())};
}

// The physical floor of a create: both files read into memory, nothing else.
std::vector<std::string> ReadPure(const std::string& pair)
{
    const WholeFiles& f = WholeFiles::Instance();
    return {ZUNK_READ_FLOOR, f.Path((pair + "-a.nes").c_str()), f.Path((pair + "-b.nes").c_str())};
}

// One memory figure: a command, the files whose bytes it is measured against (none: its peak
// itself, against `below`), and its expected exit status.
struct MemoryCase {
    std::string side;
    std::vector<std::string> argv;
    std::vector<std::string> files;
    int expectedExit = 0;
};

std::vector<MemoryCase> MemoryCases()
{
    const WholeFiles& f = WholeFiles::Instance();
    const std::string cli = CliFixture::Cli();
    std::vector<MemoryCase> cases = {
        {"diff-64", {cli, "diff", f.Path("diff-a.nes"), f.Path("diff-b.nes")}, {}, 1},
        {"diff-every16", {cli, "diff", f.Path("every16-a.nes"), f.Path("every16-b.nes")}, {}, 1},
        {"create-every64", Create("every64"), {"every64-a.nes", "every64-b.nes"}, 0},
        // The patch the case before made, and its ROM.
        {"info-every64",
         {cli, "patch", "info", f.Path("out-every64.bps"), f.Path("every64-a.nes")},
         {"out-every64.bps", "every64-a.nes"},
         0},
        {"info-ips1", {cli, "patch", "info", f.Path("ones.ips")}, {"ones.ips"}, 0},
    };
    for (const char* pair : {"random4", "periodic", "level", "random64", "periodic64", "scattered64"})
        cases.push_back({std::string("create-") + pair,
                         Create(pair),
                         {std::string(pair) + "-a.nes", std::string(pair) + "-b.nes"},
                         0});
    return cases;
}

// Peak resident bytes of one run of argv, or a negative number when it did not exit as expected.
double PeakOf(const std::string& side, const std::vector<std::string>& argv, int expectedExit)
{
    if (CliFixture::Run(Launched(side, argv)) != expectedExit)
        return -1.0;
    std::ifstream rss(WholeFiles::Instance().Path(("rss-" + side).c_str()));
    double bytes = -1.0;
    rss >> bytes;
    return bytes;
}

void MeasureMemory(benchmark::State& state)
{
    const WholeFiles& f = WholeFiles::Instance();
    for (auto _ : state) {
        std::vector<double> start;
        for (int run = 0; run < kMemoryRuns; ++run)
            start.push_back(PeakOf("floor", {CliFixture::Floor()}, 0));
        Samples::Record(kMemoryBenchmark, "floor", start);
        for (const MemoryCase& c : MemoryCases()) {
            std::vector<double> peaks;
            std::vector<double> beyond;
            std::vector<double> bytes;
            double files = 0;
            for (const std::string& file : c.files)
                files += f.Size(file.c_str());
            for (int run = 0; run < kMemoryRuns; ++run) {
                const double peak = PeakOf(c.side, c.argv, c.expectedExit);
                if (peak < 0 || start[std::size_t(run)] < 0) {
                    state.SkipWithError((c.side + ": the command failed").c_str());
                    return;
                }
                peaks.push_back(peak);
                beyond.push_back(peak - start[std::size_t(run)]);
                bytes.push_back(files);
            }
            Samples::Record(kMemoryBenchmark, c.side, peaks);
            Samples::Record(kMemoryBenchmark, c.side + "-beyond-start", beyond);
            Samples::Record(kMemoryBenchmark, c.side + "-files", bytes);
        }
    }
}

Comparison MemoryRow(std::string figure, std::string side, std::string floorLabel, std::string floorSide)
{
    Comparison row;
    row.figure = std::move(figure);
    row.benchmark = kMemoryBenchmark;
    row.side = std::move(side);
    row.floorLabel = std::move(floorLabel);
    row.floorSide = std::move(floorSide);
    row.quantity = Comparison::Quantity::Memory;
    return row;
}

} // namespace

void RegisterWholeFileBenchmarks(std::vector<Comparison>& rows)
{
    const WholeFiles& f = WholeFiles::Instance();
    const std::string cli = CliFixture::Cli();
    const std::string floor = CliFixture::Floor();

    // Both write their lines to a file through the same launcher.
    CommandRow diff =
        Row("zunk-cli diff, 64 MiB pair, to a file", "Cli/Diff64Cmp",
            Launched("diff", {cli, "diff", f.Path("diff-a.nes"), f.Path("diff-b.nes")}), "cmp -l, to a file",
            Launched("cmp", {"cmp", "-l", f.Path("diff-a.nes"), f.Path("diff-b.nes")}), 2.0, 10);
    diff.expectedExit = 1;
    // cmp -l prints a line a byte, diff a line a cell and the ranges outside the levels: beside
    // them, a compare that prints diff's very lines.
    diff.moreSides = {
        {"compare", Launched("compare", {ZUNK_COMPARE_FLOOR, f.Path("diff-a.nes"), f.Path("diff-b.nes")})}};
    rows.push_back(AddCommandRow(diff));
    AddBesideLast(rows, "C compare printing the same lines, to a file", "compare");
    // Here cmp -l prints 8 million lines and diff counts and 1000 ranges: the floor is the
    // compare that prints diff's lines, cmp beside it for the record.
    CommandRow every =
        Row("zunk-cli diff, 16 MiB differing in every other byte", "Cli/DiffEveryOtherCmp",
            Launched("diff-every", {cli, "diff", f.Path("every16-a.nes"), f.Path("every16-b.nes")}),
            "C compare printing the same lines, to a file",
            Launched("compare-every", {ZUNK_COMPARE_FLOOR, f.Path("every16-a.nes"), f.Path("every16-b.nes")}),
            std::nullopt, 5);
    every.expectedExit = 1;
    every.moreSides = {{"cmp", Launched("cmp-every", {"cmp", "-l", f.Path("every16-a.nes"), f.Path("every16-b.nes")})}};
    rows.push_back(AddCommandRow(every));
    AddBesideLast(rows, "cmp -l, to a file (other lines)", "cmp");

    // Ten times a plain read of both files, on data with nothing to copy, with copies
    // everywhere, and with one level changed.
    const std::pair<const char*, const char*> pairs[] = {
        {"random4", "zunk-cli patch create, 4 MiB unrelated pair"},
        {"periodic", "zunk-cli patch create, 4 MiB periodic pair"},
        {"level", "zunk-cli patch create, 4 MiB pair, one level edited"}};
    // Beside a pure read of both files too: the floor above starts as zunk-cli does.
    for (const auto& [pair, figure] : pairs) {
        CommandRow row = Row(figure, std::string("Cli/PatchCreate-") + pair, Create(pair), "floor reading both files",
                             ReadBoth(pair), 10.0, 10);
        row.moreSides = {{"read", ReadPure(pair)}};
        rows.push_back(AddCommandRow(row));
        AddBesideLast(rows, "pure read of both files", "read");
    }
    // 1, 16 and 64 MiB of each kind in one round, and zunk-cli's start and exit: the cost of a
    // MiB, beyond the start, at 64 MiB against that at 1 MiB.
    const std::pair<const char*, const char*> kinds[] = {
        {"random", "unrelated"}, {"periodic", "periodic"}, {"scattered", "scattered"}};
    for (const auto& [kind, label] : kinds) {
        const std::string k = kind;
        CommandRow row =
            Row(std::string("zunk-cli patch create, 64 MiB ") + label + " pair", "Cli/PatchCreateScale-" + k,
                Create((k + "64").c_str()), "pure read of both files", ReadPure(k + "64"), std::nullopt, 10);
        row.budgetSeconds = 40.0;
        row.blocks = 2;
        row.moreSides = {{"start", {cli, "--version"}},
                         {"create-1", Create((k + "1").c_str())},
                         {"read-1", ReadPure(k + "1")},
                         {"create-16", Create((k + "16").c_str())},
                         {"read-16", ReadPure(k + "16")}};
        row.derived = [](const std::map<std::string, double>& round) {
            const double start = round.at("start");
            return std::map<std::string, double>{{"64-beyond-start", round.at(kFigure) - start},
                                                 {"1x64-beyond-start", 64.0 * (round.at("create-1") - start)}};
        };
        const Comparison at64 = AddCommandRow(row);
        for (const char* mib : {"1", "16"}) {
            Comparison at = at64;
            at.figure = std::string("zunk-cli patch create, ") + mib + " MiB " + label + " pair";
            at.side = std::string("create-") + mib;
            at.floorSide = std::string("read-") + mib;
            rows.push_back(at);
            if (k == "random" && std::string(mib) == "16")
                rows.back().below = 5.0; // seconds, where the search that was quadratic took half a minute
        }
        rows.push_back(at64);
        Comparison linear = at64;
        linear.figure = std::string("zunk-cli patch create, ") + label + ": 64 MiB beyond start-up";
        linear.side = "64-beyond-start";
        linear.floorLabel = "64 x the 1 MiB pair beyond start-up";
        linear.floorSide = "1x64-beyond-start";
        linear.maxRatio = 1.2;
        rows.push_back(linear);
    }
    // The npm CLI takes seconds on 1 MiB and some twenty minutes on 16 MiB, so it stands beside
    // the smaller pair.
    CommandRow peer = Row("zunk-cli patch create, 1 MiB unrelated pair", "Cli/PatchCreateNpm-random1",
                          Create("random1"), "npm bps create, same pair",
                          {CliFixture::NpmBps(), "create", f.Path("random1-a.nes"), f.Path("random1-b.nes"),
                           f.Path("out-random1-npm.bps")},
                          1.0, 3);
    peer.budgetSeconds = 40.0;
    rows.push_back(AddCommandRow(peer));

    for (const auto& [scale, levels] : {std::pair{"2", "all"}, std::pair{"4", "1-32"}})
        rows.push_back(AddCommandRow(
            Row(std::string("zunk-cli render ") + levels + " --scale " + scale, std::string("Cli/RenderScale") + scale,
                {cli, "render", f.Path("rom.nes"), levels, "--scale", scale, "-o", f.Path("out-render.png"), "--force"},
                "floor: start and exit", {floor}, std::nullopt, 15)));
    // A thumbnail's cells are averaged once per look, then copied as full ones are: no slower
    // than the full picture of sixteen times its cells' pixels. The grid's lines are a few
    // stores a row on top of it.
    const std::vector<std::string> full{
        cli, "render", f.Path("rom.nes"), "all", "-o", f.Path("out-render-full.png"), "--force"};
    rows.push_back(AddCommandRow(Row("zunk-cli render all --scale 1/4", "Cli/RenderQuarter",
                                     {cli, "render", f.Path("rom.nes"), "all", "--scale", "1/4", "--look", "symbols",
                                      "-o", f.Path("out-render-quarter.png"), "--force"},
                                     "zunk-cli render all, full size", full, 1.0, 15)));
    rows.push_back(AddCommandRow(
        Row("zunk-cli render all --grid", "Cli/RenderGrid",
            {cli, "render", f.Path("rom.nes"), "all", "--grid", "-o", f.Path("out-render-grid.png"), "--force"},
            "zunk-cli render all, no grid", full, 1.25, 15)));

    benchmark::RegisterBenchmark(kMemoryBenchmark, MeasureMemory)->Iterations(1);
    for (const auto& [side, figure] :
         {std::pair{"diff-64", "zunk-cli diff, 64 MiB pair: peak memory"},
          std::pair{"diff-every16", "zunk-cli diff, every other byte of 16 MiB: peak memory"}}) {
        rows.push_back(MemoryRow(figure, side, "floor: start and exit", "floor"));
        rows.back().below = 32e6;
    }
    for (const auto& [side, figure] :
         {std::pair{"create-every64", "zunk-cli patch create, 64 MiB every other byte: memory beyond start"},
          std::pair{"info-every64", "zunk-cli patch info PATCH ROM, 64 MiB every other byte: memory beyond start"},
          std::pair{"info-ips1", "zunk-cli patch info, 64 MiB IPS of 1-byte records: memory beyond start"},
          std::pair{"create-random4", "zunk-cli patch create, 4 MiB unrelated: memory beyond start"},
          std::pair{"create-periodic", "zunk-cli patch create, 4 MiB periodic: memory beyond start"},
          std::pair{"create-level", "zunk-cli patch create, 4 MiB one level: memory beyond start"},
          std::pair{"create-random64", "zunk-cli patch create, 64 MiB unrelated: memory beyond start"},
          std::pair{"create-periodic64", "zunk-cli patch create, 64 MiB periodic: memory beyond start"},
          std::pair{"create-scattered64", "zunk-cli patch create, 64 MiB scattered: memory beyond start"}}) {
        rows.push_back(MemoryRow(figure, std::string(side) + "-beyond-start", "bytes of the files it reads",
                                 std::string(side) + "-files"));
        rows.back().maxRatio = 2.5;
    }
}

} // namespace zunk::bench

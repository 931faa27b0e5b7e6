#include "bench/CliFixture.h"

#include <cstdlib>

#include <sys/wait.h>

#include <QDir>

#include "bench/Process.h"
#include "formats/tiled/TiledCsvData.h"
#include "formats/tiled/TiledLayerData.h"
#include "level/Level.h"
#include "level/mdl_Const.h"

namespace zunk::bench {

namespace {

constexpr qsizetype kBigRomSize = 4 * 1024 * 1024;

// A different code in each cell of a stroke, as painting over it would leave.
void Repaint(Level& level, int row, int column)
{
    level.SetCell(row, column, (level.Cell(row, column) + 1) % 16);
}

Level LevelOf(const QByteArray& rom, int number)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rom.constData()) + test::OffsetOf(number);
    return Level::FromPacked(number, std::span<const std::uint8_t, kPackedLevelSize>(bytes, kPackedLevelSize));
}

// A teammate's stroke across the lower rows, away from the designer's edits of EditOneLevel.
QByteArray EditLowerRows(QByteArray rom, int level)
{
    Level cells = LevelOf(rom, level);
    for (int column = 2; column < 26; ++column)
        Repaint(cells, 18, column);
    const Level::Packed packed = cells.ToPacked();
    std::copy(packed.begin(), packed.end(), reinterpret_cast<std::uint8_t*>(rom.data()) + test::OffsetOf(level));
    return rom;
}

} // namespace

QByteArray EditOneLevel(QByteArray rom, int level)
{
    const qsizetype offset = test::OffsetOf(level);
    auto* bytes = reinterpret_cast<std::uint8_t*>(rom.data()) + offset;
    Level cells = Level::FromPacked(level, std::span<const std::uint8_t, kPackedLevelSize>(bytes, kPackedLevelSize));
    for (int column = 4; column < 16; ++column)
        Repaint(cells, 3, column);
    for (int row = 5; row < 15; ++row)
        Repaint(cells, row, 20);
    Repaint(cells, 22, 1);
    const Level::Packed packed = cells.ToPacked();
    std::copy(packed.begin(), packed.end(), bytes);
    return rom;
}

CliFixture& CliFixture::Instance()
{
    static CliFixture fixture;
    return fixture;
}

std::string CliFixture::Cli()
{
    return ZUNK_CLI_BINARY;
}

std::string CliFixture::Floor()
{
    return ZUNK_CLI_FLOOR;
}

std::string CliFixture::NpmBps()
{
    // scripts/bench installs it into the build folder; ZUNK_BENCH_BPS names another.
    if (const char* other = std::getenv("ZUNK_BENCH_BPS"); other && *other)
        return other;
    return ZUNK_BENCH_BUILD_DIR "/npm/node_modules/.bin/bps";
}

int CliFixture::Run(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    Process process(argv, env);
    if (!process.Error().empty() || !process.WaitForExit(120.0))
        return -1;
    const int status = process.ExitStatus();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CliFixture::Step(const std::vector<std::string>& argv, int expected, const std::vector<std::string>& env)
{
    const int status = Run(argv, env);
    if (status == expected)
        return;
    std::string line;
    for (const std::string& arg : argv)
        line += (line.empty() ? "" : " ") + arg;
    m_problems.push_back(line + ": exit status " + std::to_string(status));
}

CliFixture::CliFixture()
{
    const QByteArray rom = test::RomFixture::MakeBytes(test::kTypicalRomSize, 1);
    m_files.Write("rom.nes", rom);
    m_files.Write("edited.nes", EditOneLevel(rom, kEditedLevel));
    // Every level other than the maps' (another seed), put back before each import of them.
    m_files.Write("import.nes", test::RomFixture::MakeBytes(test::kTypicalRomSize, 3));
    m_files.Write("import-before.nes", test::RomFixture::MakeBytes(test::kTypicalRomSize, 3));

    // The big pair differs in one level and in a few bytes every 256 KiB, so that both tools
    // have to look through the whole file.
    const QByteArray big = test::RomFixture::MakeBytes(kBigRomSize, 2);
    QByteArray bigEdited = EditOneLevel(big, kEditedLevel);
    for (qsizetype at = 256 * 1024; at < bigEdited.size(); at += 256 * 1024)
        for (qsizetype i = at; i < at + 16; ++i)
            bigEdited[i] = static_cast<char>(bigEdited[i] ^ 0x5A);
    m_files.Write("big.nes", big);
    m_files.Write("big-edited.nes", bigEdited);

    const QDir root(m_files.Path(QString()));
    for (const char* folder : {"maps", "one", "out", "out/maps"})
        root.mkpath(QString::fromUtf8(folder));

    Step({Cli(), "export", Path("rom.nes"), "all", "-f", "tmx", "-o", Path("maps")}, 0);
    Step({Cli(), "export", Path("rom.nes"), std::to_string(kEditedLevel), "-f", "tmx", "-o", Path("one/level.tmx")}, 0);

    // The workspace: every map of rom.nes edited after the export (its base is rom.nes's level),
    // and a ROM in which every level was changed elsewhere since, so each import is a merge.
    root.mkpath(QStringLiteral("merge-maps"));
    Step({Cli(), "export", Path("rom.nes"), "all", "-f", "tmx", "-o", Path("merge-maps")}, 0);
    QByteArray designer = rom;
    QByteArray teammate = rom;
    for (int level = 1; level <= kLevelCount; ++level) {
        designer = EditOneLevel(designer, level);
        teammate = EditLowerRows(teammate, level);
        const QString name = QStringLiteral("merge-maps/level-%1.tmx").arg(level, 3, 10, QLatin1Char('0'));
        QByteArray map = test::RomFixture::Read(m_files.Path(name));
        const QByteArray before = TiledCsvData::Text(TiledLayerData::Gids(LevelOf(rom, level).AllCells(), 1)).toUtf8();
        const QByteArray after =
            TiledCsvData::Text(TiledLayerData::Gids(LevelOf(designer, level).AllCells(), 1)).toUtf8();
        if (!map.contains(before))
            m_problems.push_back("merge-maps: no layer data to edit in " + name.toStdString());
        m_files.Write(name, map.replace(before, after));
    }
    m_files.Write("merge.nes", teammate);
    m_files.Write("merge-before.nes", teammate);
    Step({Cli(), "patch", "create", Path("big.nes"), Path("big-edited.nes"), "-o", Path("big.bps")}, 0);
    Step({NpmBps(), "--version"}, 0);
}

} // namespace zunk::bench

// Tiled maps of the worst shapes for the map readers, each imported whole by zunk-cli (a dry run)
// beside the floor program reading the same files, so the ratio is what reading them costs over
// the bytes alone: a 1 MiB map on one line, one of lines that end in a lone CR, the largest
// number of references a map may make to a tileset of almost 1 MiB, and one element with as
// many attributes as 1 MiB holds (refused before it is parsed).
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench/CliFixture.h"
#include "bench/CommandRow.h"
#include "bench/bench_cli.h"
#include "formats/Level.h"
#include "formats/LevelFormat.h"
#include "formats/LevelOrigin.h"
#include "formats/tiled/TiledCsvData.h"
#include "formats/tiled/TiledGidResolver.h"
#include "formats/tiled/TiledLayerData.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/TmxWriter.h"
#include "formats/tiled/TsxWriter.h"
#include "formats/tiled/ZunkTileset.h"
#include "tests/common/RomFixture.h"

namespace zunk::bench {

namespace {

// What a map may be at most (the formats' input limit), with room for the level around the filler.
constexpr qsizetype kMapBytes = (1 << 20) - 64;

Level SomeLevel()
{
    Level level(CliFixture::kEditedLevel);
    for (int i = 0; i < kCellCount; ++i)
        level.SetCell(i / kColumns, i % kColumns, (i * 7 + i / kColumns) % 16);
    return level;
}

// The fixture ROM's level, which the maps were exported from.
Level RomLevel(const QByteArray& rom)
{
    const auto* bytes =
        reinterpret_cast<const std::uint8_t*>(rom.constData()) + test::OffsetOf(CliFixture::kEditedLevel);
    return Level::FromPacked(CliFixture::kEditedLevel,
                             std::span<const std::uint8_t, kPackedLevelSize>(bytes, kPackedLevelSize));
}

// `map` with `filler` repeated before its first tileset until it is kMapBytes long.
QByteArray Filled(QByteArray map, const QByteArray& filler)
{
    const qsizetype at = map.indexOf("<tileset");
    const qsizetype count = (kMapBytes - map.size()) / filler.size();
    return map.insert(at, filler.repeated(count));
}

// The map files, made once in a temporary folder.
class MapFiles {
public:
    static const MapFiles& Instance()
    {
        static const MapFiles files;
        return files;
    }
    std::string Path(const char* name) const { return m_files.Path(QString::fromUtf8(name)).toStdString(); }

private:
    MapFiles()
    {
        const QByteArray rom = test::RomFixture::MakeBytes(test::kTypicalRomSize, 1);
        m_files.Write(QStringLiteral("rom.nes"), rom);
        const Level level = SomeLevel();
        const ZunkTileset tileset(TileLook::Plain);
        ExportOptions options;
        // Each map is the ROM's level exported and then edited: it names the CRC32 of the level in
        // the ROM, which import holds it to, and holds other cells.
        const QByteArray map = TmxWriter::Write(level, options, tileset, TiledLayerEncoding::Csv)
                                   .replace(LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(level)).toLatin1(),
                                            LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(RomLevel(rom))).toLatin1());
        m_files.Write(tileset.FileName(QStringLiteral("tsx")), TsxWriter::File(tileset));

        // 1 MiB of empty elements a map may hold (the reader skips what it does not know).
        m_files.Write(QStringLiteral("one-line.tmx"), Filled(QByteArray(map).replace('\n', ' '), "<a/>"));
        m_files.Write(QStringLiteral("cr-only.tmx"), Filled(QByteArray(map).replace('\n', '\r'), "<a/>\r"));

        // ZUNK's tileset with padding tiles, to almost 1 MiB, named by as many tilesets as a map may have.
        QByteArray big = TsxWriter::File(tileset);
        QByteArray padding;
        for (int id = ZunkTileset::kTileCount; padding.size() < (1 << 20) - big.size() - 64; ++id)
            padding += " <tile id=\"" + QByteArray::number(id) + "\" type=\"padding\"/>\n";
        big.insert(big.lastIndexOf("</tileset>"), padding);
        m_files.Write(QStringLiteral("big.tsx"), big);
        QByteArray refs = map.left(map.indexOf(" <tileset"));
        std::uint32_t firstGid = 1;
        for (int i = 0; i < TiledGidResolver::kMaxTilesets; ++i, firstGid += 16)
            refs += " <tileset firstgid=\"" + QByteArray::number(firstGid) + "\" source=\"big.tsx\"/>\n";
        const auto gids = TiledLayerData::Gids(level.AllCells(), firstGid - 16);
        refs += " <layer id=\"1\" name=\"level\" width=\"28\" height=\"24\">\n  <data encoding=\"csv\">"
                + TiledCsvData::Text(gids).toUtf8() + "</data>\n </layer>\n</map>\n";
        m_files.Write(QStringLiteral("many-refs.tmx"), refs);

        // One element with 1 MiB of attributes.
        QByteArray attributes;
        for (int i = 0; attributes.size() < kMapBytes - map.size() - 32; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        m_files.Write(QStringLiteral("attributes.tmx"), QByteArray(map).replace("<map ", "<map" + attributes + " "));
    }

    test::RomFixture m_files;
};

CommandRow MapRow(std::string figure, std::string name, const char* map, std::vector<std::string> alsoRead,
                  double maxRatio, int expectedExit = 0)
{
    const MapFiles& files = MapFiles::Instance();
    CommandRow row;
    row.figure = std::move(figure);
    row.name = std::move(name);
    row.argv = {CliFixture::Cli(), "import",   files.Path("rom.nes"), std::to_string(CliFixture::kEditedLevel),
                files.Path(map),   "--dry-run"};
    row.floorLabel = "floor reading the same files";
    row.floorArgv = {CliFixture::Floor(), "--exit", std::to_string(expectedExit), "--read", files.Path(map)};
    for (const std::string& other : alsoRead)
        row.floorArgv.insert(row.floorArgv.end(), {"--read", files.Path(other.c_str())});
    row.maxRatio = maxRatio;
    row.expectedExit = expectedExit;
    row.rounds = 15;
    return row;
}

} // namespace

void RegisterMapImportBenchmarks(std::vector<Comparison>& rows)
{
    // Parsing 1 MiB of XML is some tens of milliseconds, five or six times the floor's start and
    // read; ten times keeps any 1 MiB map at a tenth of a second, where a reader quadratic in
    // the length of a line, or one that reads a tileset per reference, took minutes.
    rows.push_back(AddCommandRow(
        MapRow("zunk-cli import, 1 MiB TMX on one line", "Cli/ImportOneLineTmx", "one-line.tmx", {}, 10.0)));
    rows.push_back(
        AddCommandRow(MapRow("zunk-cli import, 1 MiB TMX, CR line ends", "Cli/ImportCrTmx", "cr-only.tmx", {}, 10.0)));
    rows.push_back(AddCommandRow(MapRow("zunk-cli import, 1,024 references to a 1 MiB tileset",
                                        "Cli/ImportManyTilesets", "many-refs.tmx", {"big.tsx"}, 10.0)));
    rows.push_back(AddCommandRow(MapRow("zunk-cli import, an element of 1 MiB of attributes", "Cli/ImportAttributes",
                                        "attributes.tmx", {}, 3.0, 2)));
}

} // namespace zunk::bench

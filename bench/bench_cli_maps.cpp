// Tiled maps of the worst shapes for the map readers, each imported whole by zunk-cli (a dry run)
// beside the floor program reading the same files, so the ratio is what reading them costs over
// the bytes alone: a 1 MiB map on one line, one of lines that end in a lone CR, the largest
// number of references a map may make to a tileset of almost 1 MiB, and one element with as
// many attributes as 1 MiB holds (refused before it is parsed); DTDs, entities and namespace
// declarations in the shapes that cost the XML reader most (refused unparsed), and the deepest
// nesting and most namespaces in scope that are read. And an export into a folder whose world
// file is as crowded as may be read.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include "bench/CliFixture.h"
#include "bench/CommandRow.h"
#include "bench/bench_cli.h"
#include "formats/LevelFormat.h"
#include "formats/LevelOrigin.h"
#include "formats/tiled/TiledCsvData.h"
#include "formats/tiled/TiledGidResolver.h"
#include "formats/tiled/TiledLayerData.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/TiledWorld.h"
#include "formats/tiled/TmxWriter.h"
#include "formats/tiled/TsxWriter.h"
#include "formats/tiled/ZunkTileset.h"
#include "level/Level.h"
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
        // the ROM and keeps its cells as the base, which import merges against, and holds other cells.
        const QByteArray map =
            TmxWriter::Write(level, options, tileset, TiledLayerEncoding::Csv, false)
                .replace(LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(level)).toLatin1(),
                         LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(RomLevel(rom))).toLatin1())
                .replace(LevelOrigin::BaseText(level).toLatin1(), LevelOrigin::BaseText(RomLevel(rom)).toLatin1());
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

        // Markup Tiled never writes, in the shapes that cost Qt's reader most: refused before it
        // is parsed, so these cost what reading them does.
        const QByteArray declaration = map.left(map.indexOf('\n') + 1);
        const qsizetype inside = map.indexOf("<tileset"); // inside <map>, before its tilesets
        const auto nested = [&](const QByteArray& open, const QByteArray& close, qsizetype room) {
            const qsizetype count = room / (open.size() + close.size());
            return open.repeated(count) + close.repeated(count);
        };
        // Default attributes from a DTD for every element, in elements nested as deep as 1 MiB holds.
        QByteArray defaults = "<!DOCTYPE map [\n";
        for (int i = 0; i < 1000; ++i)
            defaults += "<!ATTLIST x:a p:a" + QByteArray::number(i) + " CDATA 'v'>\n";
        defaults += "]>\n";
        const QByteArray root = map.mid(declaration.size());
        m_files.Write(QStringLiteral("doctype-depth.tmx"),
                      declaration + defaults
                          + QByteArray(root).insert(inside - declaration.size(),
                                                    nested("<x:a xmlns:x='u' xmlns:p='v'>", "</x:a>",
                                                           kMapBytes - map.size() - defaults.size())));
        // One entity of 4,000 bytes, used as often as 1 MiB holds.
        const QByteArray entity = "<!DOCTYPE map [<!ENTITY e '" + QByteArray(4000, 'a') + "'>]>\n";
        m_files.Write(
            QStringLiteral("entities.tmx"),
            declaration + entity
                + QByteArray(root).insert(
                    inside - declaration.size(),
                    "<a>" + QByteArray("&e;").repeated((kMapBytes - map.size() - entity.size()) / 3) + "</a>"));
        // A namespace declared on every element of a nesting as deep as 1 MiB holds (refused at
        // the seventeenth).
        m_files.Write(QStringLiteral("namespace-depth.tmx"),
                      QByteArray(map).insert(inside, nested("<n:a xmlns:n='u'>", "</n:a>", kMapBytes - map.size())));

        // What may be read at the bounds: namespaces as many as may be in scope, each prefixed
        // name looked up through them; elements as deep as may be, over and over.
        QByteArray scope;
        for (int i = 0; i < 15; ++i)
            scope += "<a xmlns:n" + QByteArray::number(i) + "='u" + QByteArray::number(i) + "'>";
        const QByteArray prefixed = "<n0:b n14:c='' xmlns:m='w'/>";
        const QByteArray closing = QByteArray("</a>").repeated(15);
        m_files.Write(
            QStringLiteral("namespaces.tmx"),
            QByteArray(map).insert(
                inside,
                scope + prefixed.repeated((kMapBytes - map.size() - scope.size() - closing.size()) / prefixed.size())
                    + closing));
        const QByteArray deepest = QByteArray("<a>").repeated(126) + QByteArray("</a>").repeated(126);
        m_files.Write(QStringLiteral("deep.tmx"), Filled(map, deepest));
    }

    test::RomFixture m_files;
};

// A map that is read (exit 0) stands beside Qt's XML reader going through the same files, which
// zunk-cli's reader is built on, so the ratio is what ZUNK's own reading adds (its checks, the
// decoding, the elements it looks at); beside a plain read of them only for the record. A map
// refused before it is parsed stands beside the plain read.
CommandRow MapRow(std::string figure, std::string name, const char* map, std::vector<std::string> alsoRead,
                  double maxRatio, int expectedExit = 0)
{
    const MapFiles& files = MapFiles::Instance();
    CommandRow row;
    row.figure = std::move(figure);
    row.name = std::move(name);
    row.argv = {CliFixture::Cli(), "import",   files.Path("rom.nes"), std::to_string(CliFixture::kEditedLevel),
                files.Path(map),   "--dry-run"};
    const auto floorReading = [&](const char* how) {
        std::vector<std::string> argv = {CliFixture::Floor(), "--exit", std::to_string(expectedExit), how,
                                         files.Path(map)};
        for (const std::string& other : alsoRead)
            argv.insert(argv.end(), {how, files.Path(other.c_str())});
        return argv;
    };
    const bool parsed = expectedExit == 0;
    row.floorLabel = parsed ? "Qt's XML reader through the same files" : "floor reading the same files";
    row.floorArgv = floorReading(parsed ? "--parse" : "--read");
    if (parsed)
        row.moreSides = {{"read", floorReading("--read")}};
    row.maxRatio = maxRatio;
    row.expectedExit = expectedExit;
    row.rounds = 15;
    return row;
}

// The row, and for a map that is read the same row beside the plain read of its files, no target.
void AddMapRow(std::vector<Comparison>& rows, const CommandRow& row)
{
    rows.push_back(AddCommandRow(row));
    if (row.moreSides.empty())
        return;
    AddBesideLast(rows, "floor reading the same files", "read");
}

// A world file Tiled could have saved, of `count` maps not exported by ZUNK, side by side from the
// first place on: every level's place is taken, so each exported map looks past all of them for a
// free one.
QByteArray CrowdedWorld(int count)
{
    QByteArray maps;
    for (int slot = 0; slot < count; ++slot) {
        const QPoint place(slot % TiledWorld::kColumns * TiledWorld::kSlotWidth,
                           slot / TiledWorld::kColumns * TiledWorld::kSlotHeight);
        maps += (slot == 0 ? "\n" : ",\n") + QByteArray("        {\n            \"fileName\": \"other-")
                + QByteArray::number(slot) + ".tmx\",\n            \"height\": 384,\n            \"width\": 448,\n"
                + "            \"x\": " + QByteArray::number(place.x())
                + ",\n            \"y\": " + QByteArray::number(place.y()) + "\n        }";
    }
    return "{\n    \"maps\": [" + maps + "\n    ],\n    \"onlyShowAdjacentMaps\": false,\n    \"type\": \"world\"\n}\n";
}

// Export all as Tiled maps into folders whose world files are crowded to the most a world may be
// read at (4 MiB), to a quarter of that, and empty, each put back before every run. On a
// memory file system, so that the flushes cost nothing and the rows weigh the merge.
CommandRow WorldRow()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/zunkworld-XXXXXX")
                                          : QDir::tempPath() + QStringLiteral("/zunkworld-XXXXXX"));
    const QByteArray one = CrowdedWorld(1);
    const int most = int((TiledWorld::kMaxSize - 65536) / (CrowdedWorld(1001).size() - one.size()) * 1000);
    const auto exportInto = [&](const char* name, int count) {
        const QDir dir(folder.path() + QLatin1Char('/') + QLatin1String(name));
        dir.mkpath(QStringLiteral("."));
        for (const QString& file : {QStringLiteral("levels.world"), QStringLiteral("before.world")}) {
            QFile out(dir.filePath(file));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(CrowdedWorld(count)) < 0)
                std::fprintf(stderr, "zunk-cli figures, set-up: cannot write %s\n", qPrintable(out.fileName()));
        }
        return std::vector<std::string>{ZUNK_RESTORE_THEN,
                                        dir.filePath(QStringLiteral("before.world")).toStdString(),
                                        dir.filePath(QStringLiteral("levels.world")).toStdString(),
                                        CliFixture::Cli(),
                                        "export",
                                        MapFiles::Instance().Path("rom.nes"),
                                        "all",
                                        "-f",
                                        "tmx",
                                        "-o",
                                        dir.path().toStdString()};
    };
    CommandRow row;
    row.figure =
        "zunk-cli export all -f tmx, a world of " + std::to_string(most) + " maps in the way: beyond an empty one";
    row.name = "Cli/ExportCrowdedWorld";
    row.argv = exportInto("most", most);
    // A quarter: a merge that grew with the square of the maps would take four times as long,
    // and the difference of two exports is only four times as noisy as one.
    row.floorLabel = "4 x a quarter of the maps beyond an empty one";
    row.floorArgv = exportInto("quarter", most / 4);
    row.moreSides = {{"empty", exportInto("empty", 0)}};
    row.derived = [](const std::map<std::string, double>& round) {
        return std::map<std::string, double>{{"beyond-empty", round.at(kFigure) - round.at("empty")},
                                             {"4x-beyond-empty", 4.0 * (round.at(kFloor) - round.at("empty"))}};
    };
    row.rounds = 15;
    return row;
}

} // namespace

void RegisterMapImportBenchmarks(std::vector<Comparison>& rows)
{
    // Qt's reader takes some 30 ms through 1 MiB of elements, nine to ten times the floor's start
    // and plain read; ZUNK's checks and its reading on top of it stay under half of that, where a
    // reader quadratic in the length of a line, or one that reads a tileset per reference, took
    // minutes.
    AddMapRow(rows, MapRow("zunk-cli import, 1 MiB TMX on one line", "Cli/ImportOneLineTmx", "one-line.tmx", {}, 1.5));
    AddMapRow(rows, MapRow("zunk-cli import, 1 MiB TMX, CR line ends", "Cli/ImportCrTmx", "cr-only.tmx", {}, 1.5));
    AddMapRow(rows, MapRow("zunk-cli import, 1,024 references to a 1 MiB tileset", "Cli/ImportManyTilesets",
                           "many-refs.tmx", {"big.tsx"}, 1.5));
    AddMapRow(rows, MapRow("zunk-cli import, an element of 1 MiB of attributes", "Cli/ImportAttributes",
                           "attributes.tmx", {}, 3.0, 2));
    // Where Qt's reader took minutes (DTD defaults on deep elements, entities expanding into
    // gigabytes) or grew faster than the map: refused unread, beside the plain read, ten times
    // it at most as the maps read were before Qt's own reader stood beside them.
    AddMapRow(rows, MapRow("zunk-cli import, 1,000 DTD defaults on 1 MiB of nesting", "Cli/ImportDoctypeDepth",
                           "doctype-depth.tmx", {}, 10.0, 2));
    AddMapRow(rows, MapRow("zunk-cli import, a 4,000-byte entity used through 1 MiB", "Cli/ImportEntities",
                           "entities.tmx", {}, 10.0, 2));
    AddMapRow(rows, MapRow("zunk-cli import, a namespace on each of 1 MiB of nested elements",
                           "Cli/ImportNamespaceDepth", "namespace-depth.tmx", {}, 10.0, 2));
    AddMapRow(rows, MapRow("zunk-cli import, 1 MiB of names prefixed under 16 namespaces", "Cli/ImportNamespaces",
                           "namespaces.tmx", {}, 1.5));
    AddMapRow(rows,
              MapRow("zunk-cli import, 1 MiB of elements 127 deep", "Cli/ImportDeepElements", "deep.tmx", {}, 1.5));

    // The world file found beside an export: a merge whose cost grows with the world only as its
    // bytes do (each map once, each free place found in a few steps), where one that tried every
    // place against every map took hours on the largest world.
    rows.push_back(AddCommandRow(WorldRow()));
    rows.back().side = "beyond-empty";
    rows.back().floorSide = "4x-beyond-empty";
    rows.back().maxRatio = 1.2;
}

} // namespace zunk::bench

// ZUNK's maps against Tiled's own programs, run as a user would, without a display (but for
// one case on a private X display): tmxrasterizer draws every exported level as ZUNK's own
// picture of it, pixel for pixel, in every look, and the world file of several exports as those
// pictures in their grid; Tiled opens the exported project and runs its commands on their keys;
// `tiled --export-map` re-saves exported maps in every layer encoding, as TMX and as JSON, keeping
// the level as exported (level-base), and importing Tiled's file gives back the ROM byte for byte;
// cells changed in Tiled's file import as exactly those cells, merged with cells changed in the ROM
// since, and cells a level cannot hold are refused; Tiled reads each tile's meaning from the tileset.
// Skipped, with one line, only where Tiled (or for the keys, Xvfb and xdotool) is not installed.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "ProcessRun.h"
#include "RomFixture.h"
#include "level/Level.h"
#include "level/mdl_Const.h"
#include "resources/TileLooks.h"

using namespace zunk;
using zunk::test::RomFixture;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString Describe() const
    {
        return QStringLiteral("exit %1\n%2%3")
            .arg(exitCode)
            .arg(QString::fromUtf8(out.left(2000)), QString::fromUtf8(err.left(2000)));
    }
};

// The level's 672 codes as the ROM holds them.
Level LevelIn(const QByteArray& rom, int number)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rom.constData() + zunk::test::OffsetOf(number));
    return Level::FromPacked(number, std::span<const std::uint8_t, kPackedLevelSize>(bytes, kPackedLevelSize));
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The first <data ...> start tag of a TMX file, or the layer's "encoding"/"compression" in JSON.
QString DataForm(const QByteArray& map, bool json)
{
    if (!json) {
        const auto match = QRegularExpression(QStringLiteral("<data[^>]*>")).match(QString::fromUtf8(map));
        return match.hasMatch() ? match.captured(0) : QString();
    }
    const auto members = QRegularExpression(QStringLiteral("\"(encoding|compression)\":\\s*\"(\\w*)\""))
                             .globalMatch(QString::fromUtf8(map));
    QStringList found;
    for (auto it = members; it.hasNext();) {
        const auto match = it.next();
        found << match.captured(1) + QLatin1Char('=') + match.captured(2);
    }
    found.sort();
    return found.join(QLatin1Char(' '));
}

class TiledTools : public QObject {
    Q_OBJECT

    RomFixture m_fixture;
    QString m_rom;
    QByteArray m_romBytes;
    QString m_tiled;
    QString m_rasterizer;
    int m_folders = 0;

    QProcessEnvironment Environment(bool tiledTool) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (tiledTool) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // Tiled keeps settings, a session and caches; here they go to the fixture, not the user's home.
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_fixture.Path(QStringLiteral("config")));
            environment.insert(QStringLiteral("XDG_DATA_HOME"), m_fixture.Path(QStringLiteral("config")));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_fixture.Path(QStringLiteral("config")));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_fixture.Path(QStringLiteral("runtime")));
        } else {
            environment = zunk::test::WithoutDisplay(environment);
        }
        return environment;
    }

    void Start(QProcess& process, const QString& program, const QStringList& arguments) const
    {
        process.setProcessEnvironment(Environment(program != QStringLiteral(ZUNK_CLI)));
        process.start(program, arguments);
    }

    static Run Finish(QProcess& process)
    {
        zunk::test::ProcessRun run = zunk::test::FinishRun(process);
        return {run.code, std::move(run.out), std::move(run.err)};
    }

    Run Execute(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        Start(process, program, arguments);
        return Finish(process);
    }

    Run Cli(const QStringList& arguments) const { return Execute(QStringLiteral(ZUNK_CLI), arguments); }

    QString NewFolder(const QString& what)
    {
        const QString path = m_fixture.Path(QStringLiteral("%1-%2").arg(what).arg(++m_folders));
        QDir().mkpath(path);
        return path;
    }

    // A copy of the ROM whose level `number` holds other bytes, to import into.
    QString RomWithLevelScrambled(int number)
    {
        QByteArray bytes = m_romBytes;
        const QByteArray other = RomFixture::MakeBytes(kPackedLevelSize + 16, 4242u + static_cast<unsigned>(number));
        bytes.replace(zunk::test::OffsetOf(number), kPackedLevelSize, other.mid(16, kPackedLevelSize));
        if (bytes == m_romBytes)
            qFatal("the scrambled level is the same");
        return m_fixture.Write(QStringLiteral("scrambled-%1.nes").arg(++m_folders), bytes);
    }

    QString CopyOfRom() { return m_fixture.Write(QStringLiteral("copy-%1.nes").arg(++m_folders), m_romBytes); }

    static QString MapName(int level, const QString& extension)
    {
        return QStringLiteral("level-%1.%2").arg(level, 3, 10, QLatin1Char('0')).arg(extension);
    }

    // Exports `level` as TMX and lets Tiled save it as `target` (tmx or tmj); returns Tiled's file.
    QString SavedByTiled(int level, const QString& target)
    {
        const QString folder = NewFolder(QStringLiteral("edit"));
        const Run exported = Cli({QStringLiteral("export"), m_rom, QString::number(level), QStringLiteral("-f"),
                                  QStringLiteral("tmx"), QStringLiteral("-o"), folder});
        if (exported.exitCode != 0)
            return QStringLiteral("export failed: ") + exported.Describe();
        const QString saved = QDir(folder).filePath(MapName(level, target));
        const Run resaved =
            Execute(m_tiled, {QStringLiteral("--export-map"),
                              target == QLatin1String("tmj") ? QStringLiteral("json") : QStringLiteral("tmx"),
                              QDir(folder).filePath(MapName(level, QStringLiteral("tmx"))), saved});
        if (resaved.exitCode != 0)
            return QStringLiteral("tiled failed: ") + resaved.Describe();
        return saved;
    }

    // Sets cells of the layer in Tiled's saved file (a CSV data element, or a JSON data array) to
    // other gids, keeping the blanks and line breaks around each value as Tiled wrote them.
    static bool EditLayer(const QString& saved, const std::map<int, quint32>& gidsByCell, QString& why)
    {
        const bool json = saved.endsWith(QLatin1String(".tmj"));
        QString text = QString::fromUtf8(RomFixture::Read(saved));
        const QRegularExpression layer(json ? QStringLiteral("\"data\":\\s*\\[([^\\]]*)\\]")
                                            : QStringLiteral("<data encoding=\"csv\">([^<]*)</data>"));
        const auto match = layer.match(text);
        QStringList gids = match.captured(1).split(QLatin1Char(','));
        if (!match.hasMatch() || gids.size() != kCellCount) {
            why = QStringLiteral("no layer of 672 cells in ") + text.left(500);
            return false;
        }
        for (const auto& [index, gid] : gidsByCell)
            gids[index].replace(QRegularExpression(QStringLiteral("\\d+")), QString::number(gid));
        text.replace(match.capturedStart(1), match.capturedLength(1), gids.join(QLatin1Char(',')));
        QFile file(saved);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
            why = file.errorString();
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        m_tiled = QStandardPaths::findExecutable(QStringLiteral("tiled"));
        m_rasterizer = QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer"));
        if (m_tiled.isEmpty() || m_rasterizer.isEmpty())
            QSKIP("Tiled is not installed (Debian package tiled): the round trips through tiled and tmxrasterizer are "
                  "skipped");
        QVERIFY(m_fixture.IsValid());
        QDir().mkpath(m_fixture.Path(QStringLiteral("config")));
        QDir().mkpath(m_fixture.Path(QStringLiteral("runtime")));
        QFile::setPermissions(m_fixture.Path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_rom = m_fixture.WriteRom(QStringLiteral("game.nes"), zunk::test::kTypicalRomSize, 20261224u);
        m_romBytes = RomFixture::Read(m_rom);
    }

    void rasterizedAsOurPicture_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("plain look") << QStringLiteral("plain");
        QTest::newRow("symbol look") << QStringLiteral("symbols");
        QTest::newRow("codes look") << QStringLiteral("codes");
    }

    // Every level's exported map, drawn by Tiled's rasterizer, is ZUNK's PNG of it, pixel for pixel.
    void rasterizedAsOurPicture()
    {
        QFETCH(QString, look);
        const QString maps = NewFolder(QStringLiteral("maps"));
        const QString pictures = NewFolder(QStringLiteral("pictures"));
        const QString rendered = NewFolder(QStringLiteral("rendered"));
        const Run tmx = Cli({QStringLiteral("export"), m_rom, QStringLiteral("all"), QStringLiteral("-f"),
                             QStringLiteral("tmx"), QStringLiteral("-o"), maps, QStringLiteral("--look"), look});
        QVERIFY2(tmx.exitCode == 0, qPrintable(tmx.Describe()));
        const Run png = Cli({QStringLiteral("export"), m_rom, QStringLiteral("all"), QStringLiteral("-f"),
                             QStringLiteral("png"), QStringLiteral("-o"), pictures, QStringLiteral("--look"), look});
        QVERIFY2(png.exitCode == 0, qPrintable(png.Describe()));

        // A few rasterizers at a time: each is a process of its own.
        constexpr int kAtOnce = 4;
        for (int first = 1; first <= kLevelCount; first += kAtOnce) {
            std::map<int, std::unique_ptr<QProcess>> running;
            for (int level = first; level < first + kAtOnce && level <= kLevelCount; ++level) {
                auto process = std::make_unique<QProcess>();
                Start(*process, m_rasterizer,
                      {QDir(maps).filePath(MapName(level, QStringLiteral("tmx"))),
                       QDir(rendered).filePath(MapName(level, QStringLiteral("png")))});
                running.emplace(level, std::move(process));
            }
            for (auto& [level, process] : running) {
                const Run run = Finish(*process);
                QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("level %1: ").arg(level) + run.Describe()));
                const QImage theirs(QDir(rendered).filePath(MapName(level, QStringLiteral("png"))));
                const QImage ours(QDir(pictures).filePath(MapName(level, QStringLiteral("png"))));
                QVERIFY2(!theirs.isNull() && !ours.isNull(), qPrintable(QStringLiteral("level %1").arg(level)));
                QCOMPARE(theirs.size(), ours.size());
                // Tiled writes an alpha channel; every pixel of a level is opaque.
                const QImage a = theirs.convertToFormat(QImage::Format_ARGB32);
                const QImage b = ours.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x)
                        if (a.pixel(x, y) != b.pixel(x, y))
                            QFAIL(qPrintable(QStringLiteral("level %1, pixel (%2, %3): Tiled draws #%4, ZUNK #%5")
                                                 .arg(level)
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                                                 .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))));
            }
        }
    }

    void tilesetAsTiledReadsIt_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("look");
        QTest::newRow("tsx, plain look") << "tmx"
                                         << "plain";
        QTest::newRow("tsx, symbol look") << "tmx"
                                          << "symbols";
        QTest::newRow("tsj, plain look") << "tmj"
                                         << "plain";
        QTest::newRow("tsj, codes look") << "tmj"
                                         << "codes";
    }

    // Tiled reads each tile of the tileset with its meaning as its type, and the properties code
    // and name: what a designer sees in Tiled's tileset view.
    void tilesetAsTiledReadsIt()
    {
        QFETCH(QString, format);
        QFETCH(QString, look);
        const QString folder = NewFolder(QStringLiteral("tileset"));
        const Run exported = Cli({QStringLiteral("export"), m_rom, QStringLiteral("9"), QStringLiteral("-f"), format,
                                  QStringLiteral("-o"), folder, QStringLiteral("--look"), look});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.Describe()));
        const QString name = QStringLiteral("zunk-") + look;
        const QString ours = QDir(folder).filePath(
            name + (format == QLatin1String("tmx") ? QStringLiteral(".tsx") : QStringLiteral(".tsj")));
        const QString theirs = QDir(folder).filePath(QStringLiteral("tiled.tsj"));
        const Run resaved =
            Execute(m_tiled, {QStringLiteral("--export-tileset"), QStringLiteral("json"), ours, theirs});
        QVERIFY2(resaved.exitCode == 0, qPrintable(resaved.Describe()));

        const QJsonObject tileset = QJsonDocument::fromJson(RomFixture::Read(theirs)).object();
        QCOMPARE(tileset.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(tileset.value(QStringLiteral("tilecount")).toInt(), 16);
        QCOMPARE(tileset.value(QStringLiteral("imagewidth")).toInt(), 256);
        QCOMPARE(tileset.value(QStringLiteral("imageheight")).toInt(), 16);
        QVERIFY(tileset.value(QStringLiteral("image")).toString().endsWith(name + QStringLiteral(".png")));
        const QJsonArray tiles = tileset.value(QStringLiteral("tiles")).toArray();
        QCOMPARE(tiles.size(), 16);
        for (int code = 0; code < 16; ++code) {
            const QJsonObject tile = tiles[code].toObject();
            const QString meaning = QString::fromLatin1(kTileMeanings[static_cast<std::size_t>(code)]);
            QCOMPARE(tile.value(QStringLiteral("id")).toInt(), code);
            QCOMPARE(tile.value(QStringLiteral("type")).toString(), meaning);
            std::map<QString, QJsonObject> properties;
            for (const auto& property : tile.value(QStringLiteral("properties")).toArray())
                properties[property.toObject().value(QStringLiteral("name")).toString()] = property.toObject();
            QCOMPARE(properties[QStringLiteral("code")].value(QStringLiteral("type")).toString(),
                     QStringLiteral("int"));
            QCOMPARE(properties[QStringLiteral("code")].value(QStringLiteral("value")).toInt(-1), code);
            QCOMPARE(properties[QStringLiteral("name")].value(QStringLiteral("value")).toString(), meaning);
        }
    }

    void resavedByTiled_data()
    {
        QTest::addColumn<QString>("format");      // what ZUNK exports
        QTest::addColumn<QString>("encoding");    // the layer encoding it is asked for
        QTest::addColumn<QStringList>("options"); // more export options
        QTest::addColumn<QString>("target");      // what Tiled saves: tmx or tmj
        QTest::addColumn<QStringList>("tiledOptions");
        QTest::addColumn<QString>("form"); // the layer data Tiled's file must hold

        struct Form {
            const char* encoding;
            const char* tmx;
            const char* json;
        };
        // The old per-tile XML form has no JSON form: Tiled saves such a layer as a CSV array.
        const Form forms[] = {
            {"csv", R"(<data encoding="csv">)", ""},
            {"base64", R"(<data encoding="base64">)", "compression= encoding=base64"},
            {"zlib", R"(<data encoding="base64" compression="zlib">)", "compression=zlib encoding=base64"},
            {"gzip", R"(<data encoding="base64" compression="gzip">)", "compression=gzip encoding=base64"},
            {"zstd", R"(<data encoding="base64" compression="zstd">)", "compression=zstd encoding=base64"},
            {"xml", "<data>", ""},
        };
        for (const char* format : {"tmx", "tmj"})
            for (const Form& form : forms)
                for (const char* target : {"tmx", "tmj"}) {
                    const QString encoding = QString::fromLatin1(form.encoding);
                    if (QLatin1String(format) == QLatin1String("tmj") && encoding == QLatin1String("xml"))
                        continue;
                    const bool json = QLatin1String(target) == QLatin1String("tmj");
                    // JSON written from a per-tile XML layer has no encoding to keep.
                    const QString expected = QString::fromLatin1(json ? form.json : form.tmx);
                    QTest::addRow("%s %s as %s", format, form.encoding, target)
                        << QString::fromLatin1(format) << encoding << QStringList() << QString::fromLatin1(target)
                        << QStringList() << expected;
                }
        QTest::newRow("tmx embedded tileset as tmj")
            << "tmx"
            << "zlib" << QStringList{"--embed-tileset"} << "tmj" << QStringList() << "compression=zlib encoding=base64";
        QTest::newRow("tmj embedded tileset as tmx") << "tmj"
                                                     << "csv" << QStringList{"--embed-tileset", "--symbols"} << "tmx"
                                                     << QStringList() << R"(<data encoding="csv">)";
        QTest::newRow("tmx, tilesets embedded by Tiled")
            << "tmx"
            << "gzip" << QStringList{"--symbols"} << "tmx" << QStringList{"--embed-tilesets"}
            << R"(<data encoding="base64" compression="gzip">)";
        QTest::newRow("tmj, tilesets embedded by Tiled")
            << "tmj"
            << "zstd" << QStringList() << "tmj" << QStringList{"--embed-tilesets"}
            << "compression=zstd encoding=base64";
    }

    // Tiled re-saves an exported map; importing its file restores the level byte for byte.
    void resavedByTiled()
    {
        QFETCH(QString, format);
        QFETCH(QString, encoding);
        QFETCH(QStringList, options);
        QFETCH(QString, target);
        QFETCH(QStringList, tiledOptions);
        QFETCH(QString, form);
        const int level = 1 + (qHash(QString::fromLatin1(QTest::currentDataTag())) % kLevelCount);
        const QString folder = NewFolder(QStringLiteral("resave"));
        const Run exported =
            Cli(QStringList{QStringLiteral("export"), m_rom, QString::number(level), QStringLiteral("-f"), format,
                            QStringLiteral("--encoding"), encoding, QStringLiteral("-o"), folder}
                + options);
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.Describe()));
        const QString ours = QDir(folder).filePath(MapName(level, format));
        QVERIFY2(QFileInfo::exists(ours), qPrintable(ours));

        // Tiled's own file, in a folder of its own below ours: its tileset paths are its own too.
        const QString saved = QDir(folder).filePath(QStringLiteral("tiled/") + MapName(level, target));
        QDir().mkpath(QFileInfo(saved).path());
        const QString tiledFormat = target == QLatin1String("tmj") ? QStringLiteral("json") : QStringLiteral("tmx");
        const Run resaved = Execute(m_tiled, QStringList{QStringLiteral("--export-map")} + tiledOptions
                                                 + QStringList{tiledFormat, ours, saved});
        QVERIFY2(resaved.exitCode == 0, qPrintable(resaved.Describe()));
        const QByteArray theirs = RomFixture::Read(saved);
        QVERIFY2(!theirs.isEmpty(), qPrintable(saved));
        QVERIFY2(theirs.contains("tiledversion"), "not Tiled's file");
        QCOMPARE(DataForm(theirs, target == QLatin1String("tmj")), form);
        if (!tiledOptions.isEmpty())
            QVERIFY2(!theirs.contains(".tsx") && !theirs.contains(".tsj"), "Tiled kept the tileset outside");

        // Tiled keeps the level as exported, digit for digit.
        const auto base = QRegularExpression(QStringLiteral("level-base[^0-9A-F]*([0-9A-F]{672})"))
                              .match(QString::fromUtf8(RomFixture::Read(ours)));
        QVERIFY2(base.hasMatch(), "no level-base in our map");
        QVERIFY2(theirs.contains(base.captured(1).toLatin1()), "Tiled dropped or changed the level-base");

        // Merged into a copy of the ROM the map was made from, an unedited map changes nothing.
        const QString copy = CopyOfRom();
        const Run merged = Cli({QStringLiteral("import"), copy, QString::number(level), saved});
        QVERIFY2(merged.exitCode == 0, qPrintable(merged.Describe()));
        QVERIFY2(merged.err.isEmpty(), qPrintable(merged.Describe()));
        QVERIFY2(merged.out.startsWith(QStringLiteral("level %1: no cell changed\n").arg(level).toUtf8()),
                 qPrintable(merged.Describe()));
        // Into a ROM whose level holds other cells, --as-level puts the map's back whole.
        const QString rom = RomWithLevelScrambled(level);
        const Run imported =
            Cli({QStringLiteral("import"), rom, QString::number(level), saved, QStringLiteral("--as-level")});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.Describe()));
        QVERIFY2(RomFixture::Read(rom) == m_romBytes, qPrintable(imported.Describe()));
    }

    void worldRasterizedAsOurPictures_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("exports"); // the level lists, exported one after another
        QTest::addColumn<QString>("look");
        QTest::newRow("tmx, two rows, the last short") << "tmx" << QStringList{"3-12"} << "plain";
        QTest::newRow("tmj, far apart") << "tmj" << QStringList{"7,1,99"} << "codes";
        QTest::newRow("tmx, merged from three exports") << "tmx" << QStringList{"7-8", "5-6", "12"} << "symbols";
    }

    // Tiled's rasterizer draws the world file of several exports into one folder: each level's map
    // at the level's own place (8 a row, one cell apart) is that level's exported picture, pixel for
    // pixel, and the gaps between the maps stay empty. It draws the box around the maps.
    void worldRasterizedAsOurPictures()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, exports);
        QFETCH(QString, look);
        const QString maps = NewFolder(QStringLiteral("world"));
        std::vector<int> numbers;
        for (const QString& levels : exports) {
            const Run exported = Cli({QStringLiteral("export"), m_rom, levels, QStringLiteral("-f"), format,
                                      QStringLiteral("-o"), maps, QStringLiteral("--look"), look});
            QVERIFY2(exported.exitCode == 0, qPrintable(exported.Describe()));
            for (const QString& level : levels.split(QLatin1Char(','))) {
                const QStringList range = level.split(QLatin1Char('-'));
                for (int number = range.first().toInt(); number <= range.last().toInt(); ++number)
                    numbers.push_back(number);
            }
        }
        const QString picture = QDir(maps).filePath(QStringLiteral("world.png"));
        const Run drawn = Execute(m_rasterizer, {QDir(maps).filePath(QStringLiteral("levels.world")), picture});
        QVERIFY2(drawn.exitCode == 0, qPrintable(drawn.Describe()));
        const QImage world = QImage(picture).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!world.isNull());

        const QJsonArray placed =
            QJsonDocument::fromJson(RomFixture::Read(QDir(maps).filePath(QStringLiteral("levels.world"))))
                .object()
                .value(QStringLiteral("maps"))
                .toArray();
        // Level n's place is row (n-1)/8, column (n-1)%8, whichever export brought it.
        std::sort(numbers.begin(), numbers.end());
        const auto placeOf = [](int number) {
            return QPoint((number - 1) % 8 * (448 + 16), (number - 1) / 8 * (384 + 16));
        };
        QRect box;
        for (const int number : numbers)
            box |= QRect(placeOf(number), QSize(448, 384));
        QCOMPARE(world.size(), box.size());
        QImage expected(world.size(), QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        QCOMPARE(placed.size(), static_cast<qsizetype>(numbers.size()));
        for (std::size_t index = 0; index < numbers.size(); ++index) {
            const int number = numbers[index];
            const Run png =
                Cli({QStringLiteral("export"), m_rom, QString::number(number), QStringLiteral("-f"),
                     QStringLiteral("png"), QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("--look"), look});
            QVERIFY2(png.exitCode == 0, qPrintable(png.Describe()));
            const QImage ours = QImage::fromData(png.out, "png").convertToFormat(QImage::Format_ARGB32);
            // The world lists its maps row by row, as they are placed.
            const QJsonObject map = placed.at(static_cast<qsizetype>(index)).toObject();
            QCOMPARE(map.value(QStringLiteral("fileName")).toString(), MapName(number, format));
            QCOMPARE(QPoint(map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt()),
                     placeOf(number));
            const QPoint at = placeOf(number) - box.topLeft();
            for (int y = 0; y < ours.height(); ++y)
                std::memcpy(expected.scanLine(at.y() + y) + at.x() * 4, ours.constScanLine(y),
                            static_cast<std::size_t>(ours.width()) * 4);
        }
        for (int y = 0; y < world.height(); ++y)
            for (int x = 0; x < world.width(); ++x)
                if (world.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): Tiled draws #%3, ZUNK #%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(world.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'))));
    }

    // The project file in Tiled itself, as a designer uses it: Tiled (on a private X display)
    // opens the project and the map the session names, and the key of each project command runs
    // it: Shift+F5 the dry run (the ROM stays as it was), F5 the import, which puts exactly the
    // painted cell into the ROM. zunk-cli is found on PATH, as the command names it; a stand-in of
    // that name notes each call (its folder and arguments) and runs the real one.
    void projectCommandsOnTheirKeysInTiled()
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("needs Xvfb and xdotool (packages xvfb, xdotool) to press Tiled's keys");
        const QString work = NewFolder(QStringLiteral("project"));
        const QString rom = QDir(work).filePath(QStringLiteral("my game.nes"));
        QVERIFY(QFile::copy(m_rom, rom));
        QProcess exporting;
        exporting.setWorkingDirectory(work);
        Start(exporting, QStringLiteral(ZUNK_CLI),
              {QStringLiteral("export"), QStringLiteral("my game.nes"), QStringLiteral("5-6"), QStringLiteral("-f"),
               QStringLiteral("tmx"), QStringLiteral("-o"), QStringLiteral("maps"), QStringLiteral("--project")});
        const Run exported = Finish(exporting);
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.Describe()));
        const QString maps = QDir(work).filePath(QStringLiteral("maps"));
        QString why;
        QVERIFY2(EditLayer(QDir(maps).filePath(MapName(5, QStringLiteral("tmx"))), {{30, 1 + 0xA}}, why),
                 qPrintable(why));
        Level expected = LevelIn(m_romBytes, 5);
        expected.SetCell(1, 2, 0xA);
        QVERIFY(expected.AllCells() != LevelIn(m_romBytes, 5).AllCells());

        // Tiled starts with its last session, which names the project and the map to open.
        const QString config = QDir(work).filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/mapeditor.org")));
        const QString session = QDir(maps).filePath(QStringLiteral("levels.tiled-session"));
        QVERIFY(WriteFile(config + QStringLiteral("/mapeditor.org/tiled.conf"),
                          "[Project]\nLastSession=" + session.toUtf8() + "\n"));
        QVERIFY(WriteFile(session, "{\"project\": \"levels.tiled-project\", \"openFiles\": "
                                   "[\"level-005.tmx\"], \"activeFile\": \"level-005.tmx\"}\n"));
        const QString bin = QDir(work).filePath(QStringLiteral("bin"));
        const QString calls = QDir(work).filePath(QStringLiteral("calls"));
        QVERIFY(QDir().mkpath(bin));
        const QString standIn = QDir(bin).filePath(QStringLiteral("zunk-cli"));
        QVERIFY(WriteFile(standIn, "#!/bin/sh\n{ pwd; printf '[%s]' \"$@\"; echo; } >>'" + calls.toUtf8() + "'\nexec '"
                                       + QByteArray(ZUNK_CLI) + "' \"$@\"\n"));
        QVERIFY(QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        QProcess display;
        display.start(QStringLiteral("bash"),
                      {QStringLiteral(ZUNK_SOURCE_DIR "/scripts/lib/xvfb.sh"), QStringLiteral("--serve")});
        QVERIFY(display.waitForReadyRead(30000));
        const QString number = QString::fromUtf8(display.readLine()).trimmed();
        QVERIFY2(number.startsWith(QLatin1Char(':')), qPrintable(number));
        const auto stopDisplay = qScopeGuard([&] {
            display.closeWriteChannel();
            display.terminate();
            display.waitForFinished(10000);
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), number);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), config);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), config);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_fixture.Path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        const auto x = [&](const QStringList& arguments) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(xdotool, arguments);
            return Finish(tool);
        };
        QProcess tiled;
        tiled.setProcessEnvironment(environment);
        tiled.setWorkingDirectory(QDir::rootPath());
        tiled.start(m_tiled, {QStringLiteral("--new-instance")});
        const auto stopTiled = qScopeGuard([&] {
            tiled.kill();
            tiled.waitForFinished(10000);
        });
        QString window;
        for (int i = 0; i < 120 && window.isEmpty(); ++i) {
            window = QString::fromUtf8(
                         x({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("level-005.tmx")}).out)
                         .section(QLatin1Char('\n'), 0, 0);
            if (window.isEmpty())
                QTest::qWait(250);
        }
        QVERIFY2(!window.isEmpty(), "Tiled showed no window of level-005.tmx");
        // No window manager: the window is given the keyboard, and the pointer rests on the map.
        QCOMPARE(x({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).exitCode, 0);
        QCOMPARE(x({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("700"),
                    QStringLiteral("400")})
                     .exitCode,
                 0);
        const auto waitForCalls = [&](int count, int quarters) {
            for (int i = 0; i < quarters; ++i) {
                const QList<QByteArray> lines = RomFixture::Read(calls).split('\n');
                if (lines.size() > 2 * count)
                    return lines;
                QTest::qWait(250);
            }
            return RomFixture::Read(calls).split('\n');
        };
        const QString map = QDir(maps).filePath(MapName(5, QStringLiteral("tmx")));
        // The project and its commands load a moment after the window shows: the dry run's key is
        // pressed until it runs (a second dry run is no harm).
        QList<QByteArray> lines;
        for (int attempt = 0; attempt < 30 && lines.size() <= 2; ++attempt) {
            QCOMPARE(x({QStringLiteral("key"), QStringLiteral("shift+F5")}).exitCode, 0);
            lines = waitForCalls(1, 4);
        }
        QVERIFY2(lines.size() > 2, "Shift+F5 ran no command");
        QTest::qWait(1500); // the dry run's own end, and any second one
        lines = RomFixture::Read(calls).split('\n');
        QVERIFY(lines.size() % 2 == 1);
        QCOMPARE(QString::fromUtf8(lines[0]), work);
        QCOMPARE(QString::fromUtf8(lines[1]), QStringLiteral("[import][my game.nes][%1][--dry-run]").arg(map));
        const int dryRuns = static_cast<int>(lines.size() / 2);
        QCOMPARE(RomFixture::Read(rom), m_romBytes);

        QCOMPARE(x({QStringLiteral("key"), QStringLiteral("F5")}).exitCode, 0);
        lines = waitForCalls(dryRuns + 1, 120);
        QVERIFY2(lines.size() > 2 * (dryRuns + 1), "F5 ran no command");
        QCOMPARE(QString::fromUtf8(lines[2 * dryRuns + 1]), QStringLiteral("[import][my game.nes][%1]").arg(map));
        QByteArray now;
        for (int i = 0; i < 40 && (now = RomFixture::Read(rom)) == m_romBytes; ++i)
            QTest::qWait(250);
        QCOMPARE(LevelIn(now, 5).AllCells(), expected.AllCells());
        QByteArray others = now;
        others.replace(zunk::test::OffsetOf(5), kPackedLevelSize,
                       m_romBytes.mid(zunk::test::OffsetOf(5), kPackedLevelSize));
        QVERIFY(others == m_romBytes);
    }

    void editedInTiledsFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("TMX, CSV") << "tmx";
        QTest::newRow("JSON, array") << "tmj";
    }

    // Cells changed in Tiled's saved map, as a designer's strokes would, import as exactly those
    // cells: nothing else of the level or the ROM moves.
    void editedInTiledsFile()
    {
        QFETCH(QString, target);
        constexpr int level = 42;
        const QString saved = SavedByTiled(level, target);
        QVERIFY2(QFileInfo::exists(saved), qPrintable(saved));

        // A stroke along a row, a corner, a column, and a cell set to the code it already has.
        const Level original = LevelIn(m_romBytes, level);
        std::map<int, int> edits; // cell index -> new code
        for (int column = 3; column < 12; ++column)
            edits[5 * kColumns + column] = (original.Cell(5, column) + 1) % 16;
        edits[0] = (original.Cell(0, 0) + 9) % 16;
        edits[kCellCount - 1] = (original.Cell(kRows - 1, kColumns - 1) + 5) % 16;
        for (int row = 10; row < 20; ++row)
            edits[row * kColumns + 20] = (original.Cell(row, 20) + 8) % 16;
        const int unchanged = 7 * kColumns + 7;
        edits[unchanged] = original.Cell(7, 7);
        std::map<int, quint32> gids;
        for (const auto& [index, code] : edits)
            gids[index] = static_cast<quint32>(code) + 1; // ZUNK's tileset starts at gid 1
        QString why;
        QVERIFY2(EditLayer(saved, gids, why), qPrintable(why));

        const QString rom = CopyOfRom();
        const Run imported = Cli({QStringLiteral("import"), rom, QString::number(level), saved});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.Describe()));
        const QByteArray after = RomFixture::Read(rom);
        QCOMPARE(after.size(), m_romBytes.size());
        const qsizetype start = zunk::test::OffsetOf(level);
        QVERIFY(after.left(start) == m_romBytes.left(start));
        QVERIFY(after.mid(start + kPackedLevelSize) == m_romBytes.mid(start + kPackedLevelSize));
        const Level read = LevelIn(after, level);
        int changed = 0;
        for (int index = 0; index < kCellCount; ++index) {
            const int row = index / kColumns;
            const int column = index % kColumns;
            const auto edit = edits.find(index);
            const int expected = edit == edits.end() ? original.Cell(row, column) : edit->second;
            QVERIFY2(read.Cell(row, column) == expected, qPrintable(QStringLiteral("row %1, column %2: %3, not %4")
                                                                        .arg(row)
                                                                        .arg(column)
                                                                        .arg(read.Cell(row, column))
                                                                        .arg(expected)));
            changed += read.Cell(row, column) != original.Cell(row, column);
        }
        QCOMPARE(changed, static_cast<int>(edits.size()) - 1);
        // The import says how many cells changed.
        QVERIFY2(QString::fromUtf8(imported.out + imported.err).contains(QString::number(changed)),
                 qPrintable(imported.Describe()));
    }

    // A designer may add ZUNK's tileset of another look to a map and paint with it: its tiles are
    // the same codes, so the import takes them, from the map as edited and from Tiled's own save.
    void tilesOfAnotherLookImport()
    {
        const QString folder = NewFolder(QStringLiteral("looks"));
        for (const QString& args : {QStringLiteral("5"), QStringLiteral("6 --look symbols")}) {
            const Run exported =
                Cli(QStringList{QStringLiteral("export"), m_rom} + args.split(QLatin1Char(' '))
                    + QStringList{QStringLiteral("-f"), QStringLiteral("tmx"), QStringLiteral("-o"), folder});
            QVERIFY2(exported.exitCode == 0, qPrintable(exported.Describe()));
        }
        const QString map = QDir(folder).filePath(MapName(5, QStringLiteral("tmx")));
        QByteArray text = RomFixture::Read(map);
        QVERIFY(text.contains("<tileset firstgid=\"1\" source=\"zunk-plain.tsx\"/>"));
        text.replace("<tileset firstgid=\"1\" source=\"zunk-plain.tsx\"/>",
                     "<tileset firstgid=\"1\" source=\"zunk-plain.tsx\"/>\n <tileset firstgid=\"17\" "
                     "source=\"zunk-symbols.tsx\"/>");
        QVERIFY(WriteFile(map, text));
        QString why;
        // Cells 0 and 29 from the symbols look: codes 0xE and 0x3.
        QVERIFY2(EditLayer(map, {{0, 17 + 0xE}, {29, 17 + 0x3}}, why), qPrintable(why));
        Level expected = LevelIn(m_romBytes, 5);
        expected.SetCell(0, 0, 0xE);
        expected.SetCell(1, 1, 0x3);
        QVERIFY(expected.AllCells() != LevelIn(m_romBytes, 5).AllCells());
        const QString resaved = QDir(folder).filePath(QStringLiteral("resaved-by-tiled.tmx"));
        const Run saved = Execute(m_tiled, {QStringLiteral("--export-map"), QStringLiteral("tmx"), map, resaved});
        QVERIFY2(saved.exitCode == 0, qPrintable(saved.Describe()));
        QVERIFY(RomFixture::Read(resaved).contains("zunk-symbols.tsx"));
        for (const QString& file : {map, resaved}) {
            const QString rom = CopyOfRom();
            const Run imported = Cli({QStringLiteral("import"), rom, QStringLiteral("5"), file});
            QVERIFY2(imported.exitCode == 0, qPrintable(imported.Describe()));
            QCOMPARE(LevelIn(RomFixture::Read(rom), 5).AllCells(), expected.AllCells());
        }
    }

    void mapSavedByTiledFollowsTheRom_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("painted");
        QTest::newRow("TMX saved, unpainted") << "tmx" << false;
        QTest::newRow("JSON saved, unpainted") << "tmj" << false;
        QTest::newRow("TMX saved, painted") << "tmx" << true;
    }

    // Tiled rewrites a map it saves, painted or not. An export into the folder after the level
    // changed in the ROM replaces the map Tiled saved without painting (its bytes are another
    // program's, its cells still as exported), and refuses the painted one.
    void mapSavedByTiledFollowsTheRom()
    {
        QFETCH(QString, target);
        QFETCH(bool, painted);
        const QString saved = SavedByTiled(11, target);
        QVERIFY2(QFileInfo::exists(saved), qPrintable(saved));
        QString why;
        if (painted)
            QVERIFY2(EditLayer(saved, {{0, 1 + 0x3}, {1, 1 + 0xC}}, why), qPrintable(why));
        const QByteArray before = RomFixture::Read(saved);
        const QString rom = RomWithLevelScrambled(11);
        const Run again = Cli({QStringLiteral("export"), rom, QStringLiteral("11"), QStringLiteral("-f"), target,
                               QStringLiteral("-o"), QFileInfo(saved).path()});
        if (painted) {
            QCOMPARE(again.exitCode, 2);
            QVERIFY2(again.err.contains("was edited since it was exported"), qPrintable(again.Describe()));
            QCOMPARE(RomFixture::Read(saved), before);
            return;
        }
        QVERIFY2(again.exitCode == 0, qPrintable(again.Describe()));
        QVERIFY2(again.out.contains("replaced " + saved.toUtf8() + ": as exported, not edited since"),
                 qPrintable(again.Describe()));
        const QString folder = NewFolder(QStringLiteral("fresh"));
        const Run fresh = Cli({QStringLiteral("export"), rom, QStringLiteral("11"), QStringLiteral("-f"), target,
                               QStringLiteral("-o"), folder});
        QVERIFY2(fresh.exitCode == 0, qPrintable(fresh.Describe()));
        QCOMPARE(RomFixture::Read(saved), RomFixture::Read(QDir(folder).filePath(QFileInfo(saved).fileName())));
    }

    void staleMapSavedByTiled_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("TMX as TMX") << "tmx";
        QTest::newRow("TMX as JSON") << "tmj";
    }

    // A map exported, then the level changed in the ROM by another import (a teammate's two
    // cells), then the map saved and edited in Tiled: Tiled keeps the level-base property, so the
    // map's cells go in and the teammate's stay, as often as it is imported; a cell both changed
    // is a conflict, refused (a dry run says the same) until --force gives it the map's code.
    void staleMapSavedByTiled()
    {
        QFETCH(QString, target);
        constexpr int level = 63;
        const QString rom = CopyOfRom(); // SavedByTiled exports from m_rom, which holds the same bytes
        const QString saved = SavedByTiled(level, target);
        QVERIFY2(QFileInfo::exists(saved), qPrintable(saved));
        QVERIFY2(RomFixture::Read(saved).contains("level-base"), "Tiled dropped the property");

        // The newer edit: two cells of row 0, imported as text.
        const Run text =
            Cli({QStringLiteral("export"), rom, QString::number(level), QStringLiteral("-o"), QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        QList<QByteArray> lines = text.out.split('\n');
        const auto row =
            std::find_if(lines.begin(), lines.end(), [](const QByteArray& l) { return !l.startsWith('#'); });
        QVERIFY(row != lines.end());
        (*row)[3] = (*row)[3] == 'F' ? '0' : 'F';
        (*row)[4] = (*row)[4] == 'F' ? '0' : 'F';
        const QString newer = m_fixture.Write(QStringLiteral("newer-%1.txt").arg(++m_folders), lines.join('\n'));
        const Run edited = Cli({QStringLiteral("import"), rom, QString::number(level), newer});
        QVERIFY2(edited.exitCode == 0, qPrintable(edited.Describe()));
        const Level teammates = LevelIn(RomFixture::Read(rom), level);

        // The designer's stroke in Tiled's file: four cells of row 5.
        const Level original = LevelIn(m_romBytes, level);
        std::map<int, quint32> gids;
        Level expected = teammates;
        for (int column = 3; column < 7; ++column) {
            const int code = (original.Cell(5, column) + 3) % 16;
            gids[5 * kColumns + column] = static_cast<quint32>(code) + 1; // ZUNK's tileset starts at gid 1
            expected.SetCell(5, column, code);
        }
        QString why;
        QVERIFY2(EditLayer(saved, gids, why), qPrintable(why));
        const QStringList import = {QStringLiteral("import"), rom, QString::number(level), saved};
        for (const char* times : {"first", "second"}) {
            const Run merged = Cli(import);
            QVERIFY2(merged.exitCode == 0, qPrintable(merged.Describe() + QLatin1String(times)));
            const QString line = times == QLatin1String("first") ? QStringLiteral("level %1: 4 cells changed, 2 kept "
                                                                                  "from the ROM\n")
                                                                 : QStringLiteral("level %1: no cell changed, 2 kept "
                                                                                  "from the ROM\n");
            QVERIFY2(merged.out.startsWith(line.arg(level).toUtf8()), qPrintable(merged.Describe()));
            QVERIFY(LevelIn(RomFixture::Read(rom), level) == expected);
        }

        // A cell the teammate changed, changed in the map to a third code.
        const int base = original.Cell(0, 3);
        const int theirs = teammates.Cell(0, 3);
        int mine = (base + 1) % 16;
        if (mine == theirs)
            mine = (mine + 1) % 16;
        gids = {{3, static_cast<quint32>(mine) + 1}};
        QVERIFY2(EditLayer(saved, gids, why), qPrintable(why));
        const QByteArray before = RomFixture::Read(rom);
        // Named at the cell's place in Tiled's file: the line and column of its tile number.
        const QRegularExpression conflict(
            QStringLiteral("^zunk-cli: %1:(\\d+):(\\d+): level %2, row 0, column 3: %3 -> %4 in the ROM, %3 -> %5 "
                           "in the file\n")
                .arg(QRegularExpression::escape(saved))
                .arg(level)
                .arg(QString::number(base, 16).toUpper(), QString::number(theirs, 16).toUpper(),
                     QString::number(mine, 16).toUpper()));
        const QStringList savedLines = QString::fromUtf8(RomFixture::Read(saved)).split(QLatin1Char('\n'));
        for (const QStringList& extra : {QStringList(), QStringList{QStringLiteral("--dry-run")}}) {
            const Run refused = Cli(import + extra);
            QCOMPARE(refused.exitCode, 2);
            const QString err = QString::fromUtf8(refused.err);
            const auto match = conflict.match(err);
            QVERIFY2(match.hasMatch(), qPrintable(err));
            const int line = match.captured(1).toInt();
            const int column = match.captured(2).toInt();
            QVERIFY2(line >= 1 && line <= savedLines.size(), qPrintable(err));
            const QString at = savedLines[line - 1].mid(column - 1);
            QVERIFY2(QRegularExpression(QStringLiteral("^,?%1(\\D|$)").arg(mine + 1)).match(at).hasMatch(),
                     qPrintable(at.left(20)));
            QVERIFY2(err.endsWith(QStringLiteral("zunk-cli: level %1 has 1 conflict (cells changed in both the ROM "
                                                 "and the file, to different codes; --force takes the file's codes "
                                                 "for them); nothing was written\n")
                                      .arg(level)),
                     qPrintable(err));
            QVERIFY(RomFixture::Read(rom) == before);
        }
        const Run forced = Cli(import + QStringList{QStringLiteral("--force")});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.Describe()));
        QVERIFY2(
            forced.out.startsWith(
                QStringLiteral("level %1: 1 cell changed, 1 kept from the ROM, 1 conflict given the file's code by "
                               "--force\n")
                    .arg(level)
                    .toUtf8()),
            qPrintable(forced.Describe()));
        expected.SetCell(0, 3, mine);
        QVERIFY(LevelIn(RomFixture::Read(rom), level) == expected);
    }

    void refusedFromTiledsFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("cell");
        QTest::addColumn<quint32>("gid");
        QTest::addColumn<QString>("message"); // a regular expression
        QTest::newRow("TMX, flipped")
            << "tmx" << 2 * kColumns + 5 << 0x80000003u
            << "level-017\\.tmx:\\d+:\\d+: row 2, column 5: tile 2 is flipped horizontally \\(Tiled's X\\)";
        QTest::newRow("TMX, erased") << "tmx" << kCellCount - 1 << 0u
                                     << "level-017\\.tmx:\\d+:\\d+: row 23, column 27: the cell is empty";
        QTest::newRow("JSON, rotated") << "tmj" << 0 << 0x20000002u
                                       << "level-017\\.tmj:\\d+:\\d+: layers\\[0\\] 'level': row 0, column 0: tile 1 "
                                          "is flipped across its diagonal";
        QTest::newRow("JSON, tile id 16")
            << "tmj" << 23 * kColumns << 17u << "level-017\\.tmj:\\d+:\\d+: .*row 23, column 0: gid 17 is tile id 16";
    }

    // A cell a level cannot hold, put into Tiled's file, is refused at its place and the ROM is
    // left byte for byte as it was.
    void refusedFromTiledsFile()
    {
        QFETCH(QString, target);
        QFETCH(int, cell);
        QFETCH(quint32, gid);
        QFETCH(QString, message);
        constexpr int level = 17;
        const QString saved = SavedByTiled(level, target);
        QVERIFY2(QFileInfo::exists(saved), qPrintable(saved));
        QString why;
        QVERIFY2(EditLayer(saved, {{cell, gid}}, why), qPrintable(why));

        const QString rom = RomWithLevelScrambled(level);
        const QByteArray before = RomFixture::Read(rom);
        const Run imported = Cli({QStringLiteral("import"), rom, QString::number(level), saved});
        QCOMPARE(imported.exitCode, 2);
        const QString err = QString::fromUtf8(imported.err);
        QVERIFY2(QRegularExpression(QStringLiteral("^zunk-cli: .*") + message).match(err).hasMatch(), qPrintable(err));
        QVERIFY2(err.contains(QLatin1String("nothing was written")), qPrintable(err));
        QVERIFY(RomFixture::Read(rom) == before);
    }

    void layersAsTiledSavesThem_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("layerTag"); // the exported <layer ...> start tag becomes this
        QTest::addColumn<bool>("copy");        // a second layer with the level's tiles, after it
        QTest::addColumn<QString>("message");  // a regular expression; empty: imported
        for (const char* target : {"tmx", "tmj"}) {
            const bool json = QLatin1String(target) == QLatin1String("tmj");
            const QString level = json ? QStringLiteral("layers\\[0\\] 'level'") : QStringLiteral("layer 'level'");
            QTest::addRow("%s, a copy of the level", target)
                << target << QString() << true
                << (json ? QStringLiteral("layers\\[1\\] 'Copy of level'")
                         : QStringLiteral("tile layer 'Copy of level'"))
                       + QStringLiteral(" holds 672 tiles \\(row 0, column 0;");
            QTest::addRow("%s, level hidden", target)
                << target << R"(<layer id="1" name="level" width="28" height="24" visible="0">)" << false
                << level + QStringLiteral(" is hidden");
            QTest::addRow("%s, level offset", target)
                << target << R"(<layer id="1" name="level" width="28" height="24" offsetx="16" offsety="8">)" << false
                << level + QStringLiteral(" is offset by 16, 8 pixels");
            QTest::addRow("%s, level opacity 0", target)
                << target << R"(<layer id="1" name="level" width="28" height="24" opacity="0">)" << false
                << level + QStringLiteral(" has opacity 0");
            QTest::addRow("%s, level half seen", target)
                << target << R"(<layer id="1" name="level" width="28" height="24" opacity="0.5">)" << false
                << QString();
        }
    }

    // Layers as Tiled writes them: a level's layer Tiled hides, moves or makes unseen, and tiles on
    // another layer, are refused at their place; the ROM stays as it was.
    void layersAsTiledSavesThem()
    {
        QFETCH(QString, target);
        QFETCH(QString, layerTag);
        QFETCH(bool, copy);
        QFETCH(QString, message);
        constexpr int level = 18;
        const QString folder = NewFolder(QStringLiteral("layers"));
        QVERIFY(Cli({QStringLiteral("export"), m_rom, QString::number(level), QStringLiteral("-f"),
                     QStringLiteral("tmx"), QStringLiteral("-o"), folder})
                    .exitCode
                == 0);
        const QString exported = QDir(folder).filePath(MapName(level, QStringLiteral("tmx")));
        QString text = QString::fromUtf8(RomFixture::Read(exported));
        const QRegularExpression layerElement(QStringLiteral("<layer [^>]*>.*</layer>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const QString layer = layerElement.match(text).captured(0);
        QVERIFY2(!layer.isEmpty(), qPrintable(text));
        QString changed = layer;
        if (!layerTag.isEmpty())
            changed.replace(QRegularExpression(QStringLiteral("^<layer [^>]*>")), layerTag);
        if (copy)
            changed += QStringLiteral("\n ")
                       + QString(layer).replace(QRegularExpression(QStringLiteral(R"(id="1" name="level")")),
                                                QStringLiteral(R"(id="2" name="Copy of level")"));
        text.replace(layer, changed);
        QFile edited(exported);
        QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate) && edited.write(text.toUtf8()) > 0);
        edited.close();
        const QString saved = QDir(folder).filePath(QStringLiteral("saved-") + MapName(level, target));
        const Run resaved =
            Execute(m_tiled, {QStringLiteral("--export-map"),
                              target == QLatin1String("tmj") ? QStringLiteral("json") : target, exported, saved});
        QVERIFY2(resaved.exitCode == 0, qPrintable(resaved.Describe()));

        // Into a ROM whose level holds other cells: --as-level puts the map's in whole.
        const QString rom = RomWithLevelScrambled(level);
        const QByteArray before = RomFixture::Read(rom);
        const Run imported =
            Cli({QStringLiteral("import"), rom, QString::number(level), saved, QStringLiteral("--as-level")});
        const QString err = QString::fromUtf8(imported.err);
        if (message.isEmpty()) {
            QVERIFY2(imported.exitCode == 0, qPrintable(imported.Describe()));
            QVERIFY(LevelIn(RomFixture::Read(rom), level) == LevelIn(m_romBytes, level));
            return;
        }
        QCOMPARE(imported.exitCode, 2);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^zunk-cli: .*/saved-level-018\\.%1:\\d+:\\d+: ").arg(target) + message)
                .match(err)
                .hasMatch(),
            qPrintable(err));
        QVERIFY(RomFixture::Read(rom) == before);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TiledTools)
#include "tst_tiledtools.moc"

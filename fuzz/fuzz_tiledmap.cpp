// Fuzzes the Tiled map readers (TMX and TMJ, with the tilesets they point at): whatever the
// bytes, a read either fails with a message and leaves the level as it was, or gives 672 codes
// 0..15 that ZUNK's own map of them, in an encoding the input chooses, reads back unchanged.
// The first byte picks the reader (even: TMX, odd: TMJ) and the encoding of the check; the rest
// is the map.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "formats/FormatRegistry.h"
#include "formats/LevelFormat.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/TmjWriter.h"
#include "formats/tiled/TmxWriter.h"
#include "formats/tiled/TsjWriter.h"
#include "formats/tiled/TsxWriter.h"
#include "formats/tiled/ZunkTileset.h"
#include "level/Level.h"

namespace {

// The folder the maps are read from: ZUNK's tilesets in both looks and forms, as an export
// leaves them, so an input's external tileset can be found, and sources that are no files (a
// FIFO, a loop of links, a folder). Made once, kept to the end.
QTemporaryDir* g_folder = nullptr;

[[noreturn]] void Fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "tiled map: %s %s\n", what, qPrintable(detail));
    std::abort();
}

void WriteBeside(const QString& name, const QByteArray& bytes)
{
    QFile file(g_folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write", file.fileName());
}

zunk::Level Sentinel()
{
    zunk::Level level(7);
    for (int index = 0; index < zunk::kCellCount; ++index)
        level.SetCell(index / zunk::kColumns, index % zunk::kColumns, (index * 7 + 3) & 0x0F);
    return level;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = new QTemporaryDir;
    if (!g_folder->isValid())
        Fail("no scratch folder");
    for (const auto look : {zunk::TileLook::Plain, zunk::TileLook::Symbols}) {
        const zunk::ZunkTileset tileset(look);
        WriteBeside(tileset.FileName(QStringLiteral("tsx")), zunk::TsxWriter::File(tileset));
        WriteBeside(tileset.FileName(QStringLiteral("tsj")), zunk::TsjWriter::File(tileset));
    }
    const QDir folder(g_folder->path());
    if (::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.tsx"))).constData(), 0600) != 0
        || !QFile::link(QStringLiteral("loop.tsx"), folder.filePath(QStringLiteral("loop.tsx")))
        || !folder.mkdir(QStringLiteral("folder.tsx")))
        Fail("cannot make the sources that are no files");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool json = (data[0] & 1) != 0;
    const QString name = json ? QStringLiteral("tmj") : QStringLiteral("tmx");
    const zunk::LevelFormat* format = zunk::BuiltInFormats().ByName(name);
    if (!format)
        Fail("no format", name);

    const zunk::ImportSource source{
        g_folder->filePath(QStringLiteral("map.") + name), QStringLiteral("map.") + name,
        QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1))};
    const zunk::Level before = Sentinel();
    zunk::Level level = before;
    zunk::FormatError error;
    QStringList notes;
    const auto read = [&](const zunk::ImportSource& map, zunk::Level& into) {
        try {
            format->Read(map, into, notes);
            return true;
        } catch (const zunk::FormatError& failure) {
            error = failure;
            return false;
        }
    };
    if (!read(source, level)) {
        if (!error.IsSet())
            Fail("refused without a message");
        if (!(level == before))
            Fail("a refused map changed the level", error.ToString());
        return 0;
    }
    if (error.IsSet())
        Fail("read, yet an error", error.ToString());
    for (const auto code : level.AllCells())
        if (code < 0 || code > 15)
            Fail("a code outside 0..15");

    // What was read must survive ZUNK's own map of it, in any encoding the format writes.
    const QStringList encodings = zunk::TiledEncodingNames();
    auto encoding = *zunk::TiledEncodingFromName(encodings[(data[0] >> 1) % encodings.size()]);
    if (json && encoding == zunk::TiledLayerEncoding::Xml)
        encoding = zunk::TiledLayerEncoding::Csv;
    const zunk::ExportOptions options;
    const zunk::ZunkTileset tileset(options.look);
    const zunk::ImportSource again{source.path, source.shownName,
                                   json ? zunk::TmjWriter::Write(level, options, tileset, encoding, true)
                                        : zunk::TmxWriter::Write(level, options, tileset, encoding, true)};
    zunk::Level reread = before;
    notes.clear();
    if (!read(again, reread))
        Fail("our own map of a level was refused", error.ToString());
    if (!(reread == level) || !notes.isEmpty())
        Fail("our own map of a level reads back differently");
    return 0;
}

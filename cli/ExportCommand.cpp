#include "cli/Commands.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/CommandInputs.h"
#include "cli/OutputFiles.h"
#include "cli/RomImage.h"
#include "cli/StreamAliases.h"
#include "formats/FormatRegistry.h"
#include "formats/tiled/TiledWorld.h"

namespace zunk::cli {

namespace {

struct ExportRequest {
    std::string rom;
    std::string levels;
    std::string format = "txt";
    std::string output;
    std::string encoding;
    std::string look;
    bool symbols = false;
    bool embedTileset = false;
    bool force = false;
};

const LevelFormat& WritableFormat(const std::string& name)
{
    const FormatRegistry& registry = BuiltInFormats();
    const LevelFormat* format = registry.ByName(QString::fromStdString(name));
    if (format == nullptr || !format->CanWrite())
        throw CommandFailure(
            QStringLiteral("-f"),
            QStringLiteral("'%1' is not a format levels can be exported as; choose %2")
                .arg(QString::fromStdString(name), registry.WritableNames().join(QStringLiteral(", "))));
    return *format;
}

// The levels as they are in the ROM, with what a header comment tells of the ROM. Every level is
// checked to lie inside the file before any is read.
std::vector<Level> ReadLevels(const QString& romPath, const std::vector<int>& numbers, ExportOptions& options,
                              CommandInputs& inputs)
{
    RomImage rom(romPath, romPath);
    inputs.Add(rom.Identity(), romPath, FilePlace{romPath});
    for (int number : numbers)
        rom.RequireLevel(number);
    std::vector<Level> levels;
    levels.reserve(numbers.size());
    for (int number : numbers)
        levels.push_back(rom.ReadLevel(number));
    options.romName = QFileInfo(romPath).fileName();
    options.romCrc32 = rom.Crc32From(0);
    return levels;
}

void WriteToStandardOutput(CommandContext& context, const LevelFormat& format, const std::vector<Level>& levels,
                           ExportOptions options)
{
    if (levels.size() > 1 && !format.CanStreamSeveral())
        throw CommandFailure(QStringLiteral("-o -"),
                             QStringLiteral("only one level at a time goes to standard output as %1; "
                                            "give a folder to -o for several")
                                 .arg(format.Name()));
    if (levels.size() == 1) {
        // One level may be of any format that writes one file.
        std::vector<OutputFile> files;
        FormatError error;
        options.fileName = QStringLiteral("-");
        if (!format.Write(levels.front(), options, files, error))
            throw CommandFailure(error);
        if (files.size() != 1)
            throw CommandFailure(QStringLiteral("-o -"),
                                 QStringLiteral("%1 writes %2 files for a level; give a folder to -o")
                                     .arg(format.Name())
                                     .arg(files.size()));
        context.out.write(files.front().bytes.constData(), files.front().bytes.size());
        return;
    }
    options.fileName = QStringLiteral("-");
    const QByteArray all = format.Stream(levels, options);
    context.out.write(all.constData(), all.size());
}

// Whether -o names the one file of one level. Otherwise it is the folder of the level-NNN files:
// a folder that exists, a name ending in a slash, any path for several levels, and for one level
// a name without the format's extension ("-o maps" for a map is the folder maps, never a file
// "maps" without extension whose tileset lands beside it).
bool IsOneFile(const QString& output, const LevelFormat& format, std::size_t levelCount)
{
    const QString name = output.mid(output.lastIndexOf(QLatin1Char('/')) + 1);
    const QString extension = QLatin1Char('.') + format.Extension();
    return levelCount == 1 && name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive)
           && !QFileInfo(output).isDir();
}

void Run(CommandContext& context, const ExportRequest& request)
{
    const std::vector<int> numbers = LevelsArgument(request.levels);
    const LevelFormat& format = WritableFormat(request.format);
    if (!format.HasTileset() && request.embedTileset)
        throw CommandFailure(QStringLiteral("--embed-tileset"), QStringLiteral("%1 has no tileset").arg(format.Name()));
    if (!format.HasTileset() && !request.encoding.empty())
        throw CommandFailure(QStringLiteral("--encoding"),
                             QStringLiteral("%1 has no layer encoding").arg(format.Name()));

    ExportOptions options;
    options.look = LookArgument(request.look, request.symbols);
    options.embedTileset = request.embedTileset;
    options.layerEncoding = QString::fromStdString(request.encoding);
    const QString romPath = PathArgument(request.rom);
    const QString output = PathArgument(request.output);
    RefuseStandardStreamsAmong({romPath});
    CommandInputs inputs;
    const std::vector<Level> levels = ReadLevels(romPath, numbers, options, inputs);

    if (output == QLatin1String("-")) {
        WriteToStandardOutput(context, format, levels, options);
        return;
    }
    const bool toOneFile = IsOneFile(output, format, levels.size());
    QString oneName;
    OutputFiles files = toOneFile ? OutputFiles::ForFolderOf(output, oneName)
                                  : OutputFiles(output.isEmpty() ? QStringLiteral(".") : output, output);
    QStringList mapNames;
    for (const Level& level : levels) {
        options.fileName = toOneFile ? oneName : LevelBaseName(level.Number()) + QLatin1Char('.') + format.Extension();
        std::vector<OutputFile> produced;
        FormatError error;
        if (!format.Write(level, options, produced, error))
            throw CommandFailure(error);
        for (const OutputFile& file : produced)
            files.Add(file);
        mapNames << options.fileName;
    }
    // Several maps come with a world file, so Tiled shows them all in one view.
    if (format.HasTileset() && !toOneFile && levels.size() > 1)
        files.Add(OutputFile{QString::fromLatin1(TiledWorld::kFileName), TiledWorld::Write(mapNames)});
    files.WriteAll(request.force, inputs);
}

// "png, tmx, tmj": the formats export writes that take an option, as --help names them.
std::string WritableFormatsThat(bool (LevelFormat::*takes)() const)
{
    QStringList names;
    for (const auto& format : BuiltInFormats().All())
        if (format->CanWrite() && ((*format).*takes)())
            names << format->Name();
    return names.join(QStringLiteral(", ")).toStdString();
}

} // namespace

void AddExportCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("export", "Write levels of the ROM to files: text, raw bytes, pictures or maps");
    auto request = std::make_shared<ExportRequest>();
    QString formatHelp = QStringLiteral("the format (default txt):");
    for (const auto& format : BuiltInFormats().All())
        if (format->CanWrite())
            formatHelp += QStringLiteral("\n%1: %2").arg(format->Name(), format->Summary());

    command->add_option("ROM", request->rom, "the ROM file (only read)")->required();
    command->add_option("LEVELS", request->levels, "the levels: 5, 1-16, 3,7,9-12 or all")->required();
    command->add_option("-f,--format", request->format, formatHelp.toStdString());
    command->add_option(
        "-o,--output", request->output,
        "where the files go (default: the current folder): - is standard output (txt: any number of levels, one "
        "after another, each under a comment with its number; other formats: one level); a PATH that is a folder, "
        "ends in /, or (for one level) does not end in the format's extension (.txt, .png, ...) is the folder of "
        "the level-NNN files; otherwise it is the one level's file. Missing folders on the way are made.");
    const std::string looks = WritableFormatsThat(&LevelFormat::HasLook);
    const std::string tilesets = WritableFormatsThat(&LevelFormat::HasTileset);
    command
        ->add_option("--look", request->look,
                     looks
                         + ": how the cells are drawn: plain (block or empty, the default), symbols (a symbol "
                           "per code, as the editor's symbol look) or codes (the symbol with the code's "
                           "hexadecimal digit in a corner, so all 16 codes differ; its tileset is zunk-codes)")
        ->type_name("{plain,symbols,codes}");
    command->add_flag("--symbols", request->symbols, "the same as --look symbols");
    command->add_flag("--embed-tileset", request->embedTileset, tilesets + ": put the tileset into each map");
    command->add_option("--encoding", request->encoding,
                        tilesets
                            + ": how the layer's cells are stored: csv (the default), base64, zlib, gzip, zstd, or "
                              "xml (tmx only)");
    command->add_flag("--force", request->force,
                      "replace files that exist (otherwise nothing is written when one does)");
    command->footer(
        "Files are named level-005.txt and so on. Nothing is written when a level lies beyond the end of "
        "the ROM or a file exists (nor a folder made). Several tmx or tmj maps come with levels.world, Tiled's world "
        "file of them all, 8 a row. Examples:\n"
        "  zunk-cli export game.nes 5 -o -\n"
        "  zunk-cli export game.nes all -f txt -o levels\n"
        "  zunk-cli export game.nes 1-16 -f png --look symbols -o pictures\n"
        "  zunk-cli export game.nes all -f tmx --look codes -o maps");
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

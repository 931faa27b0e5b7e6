#include "cli/Commands.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/FilesInTheWay.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "files/CommandInputs.h"
#include "files/FsPath.h"
#include "files/OutputFiles.h"
#include "files/PathSyntax.h"
#include "files/RegularInput.h"
#include "files/StreamAliases.h"
#include "formats/FormatRegistry.h"
#include "formats/LevelOrigin.h"

namespace zunk::cli {

namespace {

struct ExportRequest {
    std::string rom;
    std::string levels;
    std::string format = "txt";
    std::string output;
    std::string look;
    bool symbols = false;
    // The formats' own options, by name: their values, and whether each flag was given.
    std::map<QString, std::string> formatValues;
    std::map<QString, bool> formatFlags;
    bool force = false;
    bool forceEdited = false;
};

// An unknown name and the name of a format that can only be read end in the same message, which
// lists the names that would have worked.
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
    RomImage rom(romPath, romPath, RomFileAccess::ReadOnly);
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
        options.fileName = QStringLiteral("-");
        format.Write(levels.front(), options, files);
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
    const QString name = output.mid(LastPartStart(output));
    const QString extension = QLatin1Char('.') + format.Extension();
    return levelCount == 1 && name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive)
           && !QFileInfo(output).isDir();
}

// A file of the export whose name is taken in the folder already, and what becomes of it.
enum class Kind { Level, Shared, Merged };

struct Planned {
    OutputFile file;
    Kind kind = Kind::Shared;
    int level = 0;                   // of a level file
    const ExportWideFile* wide = {}; // of a file the export merges with the one there
};

// What a name of the folder holds now: nothing, something that is not a regular file (the
// writing refuses it, as always), or a regular file's bytes (at most `limit` + 1 of them).
struct Present {
    bool exists = false;
    bool regular = false;
    QByteArray bytes;
    QString unreadable; // why it could not be read
};

Present Look(const QString& path, qint64 limit)
{
    const QFileInfo info(path);
    Present present;
    present.exists = info.exists() || info.isSymLink();
    present.regular = present.exists && info.isFile() && !info.isSymLink();
    if (!present.regular)
        return present;
    // Opened as an input is: should a FIFO or device take the name meanwhile, it is not opened.
    const RegularInput input = OpenRegularInput(FsPath(path), InputAccess::Read);
    if (!input.Opened()) {
        present.regular = input.refused == NotRegular::No;
        if (present.regular)
            present.unreadable = QString::fromStdString(input.Reason());
        return present;
    }
    QFile file;
    if (!file.open(input.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        CloseDescriptor(input.descriptor);
        present.unreadable = file.errorString();
    } else {
        present.bytes = file.read(limit + 1);
    }
    return present;
}

// Whether a level file in the folder may be replaced by `now`, the level as this export writes it,
// losing nothing: it reads as a level with nothing beside it (another layer, objects), and its
// cells either are those of `now` already, or each cell painted since the export is `now`'s (a map
// imported beside others' cells), or are still the ones its level-crc32 was taken of (exported
// from this level and not painted since). Bytes alone are not compared: a map editor rewrites
// a map it saves, painted or not.
struct Replacement {
    bool may = false;
    bool edited = false; // the file says it was exported, and was changed since
    QString why;         // which of them, or what tells it apart
};

Replacement MayReplace(const LevelFormat& format, const Level& now, const QString& path, const QString& shown,
                       const QByteArray& bytes)
{
    if (bytes.size() > format.MaxInputSize())
        return {false, false, QStringLiteral("it is larger than a level file")};
    std::optional<LevelOrigin> origin;
    const ImportSource source{path, shown, bytes, nullptr, &origin};
    Level level(now.Number());
    QStringList notes;
    try {
        format.Read(source, level, notes);
    } catch (const FormatError& error) {
        return {false, false, QStringLiteral("it cannot be read as a level (%1)").arg(error.ToString())};
    }
    const bool exported = origin && (origin->level == 0 || origin->level == now.Number());
    if (!notes.isEmpty())
        return {false, exported, QStringLiteral("it holds more than the level: ") + notes.first()};
    if (level.AllCells() == now.AllCells())
        return {true, false, QStringLiteral("its cells are the level as the ROM holds it")};
    if (!origin)
        return {false, false, QStringLiteral("it does not say what it was exported from")};
    if (!exported)
        return {false, false, QStringLiteral("it was exported from level %1").arg(origin->level)};
    // Imported beside a teammate's cells: every cell painted since the export is the ROM's now, so
    // the map's edits are all in the level and a fresh base loses nothing.
    if (origin->base) {
        const Level::Cells& cells = level.AllCells();
        const Level::Cells& base = origin->base->AllCells();
        const Level::Cells& rom = now.AllCells();
        bool imported = true;
        for (std::size_t i = 0; i < cells.size() && imported; ++i)
            imported = cells[i] == base[i] || cells[i] == rom[i];
        if (imported && cells != base)
            return {true, false, QStringLiteral("its edits are all in the level as the ROM holds it (imported)")};
    }
    if (LevelOrigin::Crc32Of(level) != origin->crc32)
        return {false, true,
                QStringLiteral("it was edited since it was exported (its cells differ from its level-crc32)")};
    return {true, true, QStringLiteral("as exported, not edited since")};
}

// The files of the export set against what the folder holds: a file whose bytes are there
// already is left alone; a level file that loses nothing (see MayReplace) is replaced; a file of
// the whole export that merges (a list of all the maps) is merged with the one there; anything
// else that differs is refused unless --force, and a level file edited since its export unless
// --force-edited. Every refusal goes to `inTheWay`.
OutputFiles Settle(const std::vector<Planned>& planned, OutputFiles files, const ExportRequest& request,
                   const LevelFormat& format, const std::vector<Level>& levels, QStringList& report,
                   FilesInTheWay& inTheWay)
{
    const auto refuse = [&](const QString& shown, const QString& why, const QString& flag) {
        const QString because = why.isEmpty() ? QString() : QStringLiteral(" and ") + why;
        inTheWay.Add(
            FormatError(shown,
                        QStringLiteral("already exists%1; nothing was written (%2 replaces it)").arg(because, flag)),
            true);
    };
    OutputFiles settled = std::move(files);
    for (const Planned& plan : planned) {
        const QString path = settled.PathOf(plan.file.name);
        const QString shown = settled.Shown(plan.file.name);
        const QString escaped = FormatError::Escaped(shown);
        const qint64 limit = plan.kind == Kind::Merged ? plan.wide->mergeLimit : plan.file.bytes.size();
        const Present present = Look(path, std::max<qint64>(limit, format.MaxInputSize()));
        if (!present.exists || !present.regular) {
            settled.Add(plan.file); // a new name, or one the writing refuses as it always did
            continue;
        }
        OutputFile file = plan.file;
        if (plan.kind == Kind::Merged && present.unreadable.isEmpty()) {
            try {
                file.bytes = plan.wide->merge(present.bytes);
            } catch (const FormatError& refusal) {
                if (!request.force) {
                    refuse(shown, refusal.Message(), QStringLiteral("--force"));
                    continue;
                }
                report << QStringLiteral("replaced %1 (--force): %2").arg(escaped, plan.wide->forcedNote);
                settled.Add(file, true);
                continue;
            }
        }
        if (present.unreadable.isEmpty() && present.bytes == file.bytes) {
            report << QStringLiteral("left %1: already as this export writes it").arg(escaped);
            continue;
        }
        if (plan.kind == Kind::Merged && present.unreadable.isEmpty()) {
            report << QStringLiteral("replaced %1: %2").arg(escaped, plan.wide->mergedNote);
            settled.Add(file, true);
            continue;
        }
        QString why = present.unreadable.isEmpty() ? QStringLiteral("differs from what this export writes")
                                                   : QStringLiteral("cannot be read: ") + present.unreadable;
        bool edited = false;
        if (plan.kind == Kind::Level && present.unreadable.isEmpty()) {
            const auto now = std::find_if(levels.begin(), levels.end(),
                                          [&](const Level& level) { return level.Number() == plan.level; });
            const Replacement replacement = MayReplace(format, *now, path, shown, present.bytes);
            why = replacement.why;
            edited = replacement.edited;
            if (replacement.may) {
                report << QStringLiteral("replaced %1: %2").arg(escaped, why);
                settled.Add(file, true);
                continue;
            }
        }
        if (edited && !request.forceEdited) {
            refuse(shown, why, QStringLiteral("--force-edited"));
            continue;
        }
        if (!edited && !request.force && !request.forceEdited) {
            refuse(shown, QString(), QStringLiteral("--force")); // the plain refusal: nothing tells it from any file
            continue;
        }
        report << QStringLiteral("replaced %1 (%2): %3")
                      .arg(escaped, edited ? QStringLiteral("--force-edited") : QStringLiteral("--force"), why);
        settled.Add(file, true);
    }
    return settled;
}

// The options of the formats export writes, each once, in the order the formats declare them,
// with the names of the formats that take it.
struct DeclaredOption {
    FormatOption option;
    QStringList formats;
};

std::vector<DeclaredOption> DeclaredOptions()
{
    std::vector<DeclaredOption> declared;
    for (const auto& format : BuiltInFormats().All()) {
        if (!format->CanWrite())
            continue;
        for (const FormatOption& option : format->Options()) {
            auto same = std::find_if(declared.begin(), declared.end(),
                                     [&](const DeclaredOption& d) { return d.option.name == option.name; });
            if (same == declared.end())
                same = declared.insert(declared.end(), {option, {}});
            same->formats << format->Name();
        }
    }
    return declared;
}

// The formats' options given, each refused unless `format` takes it, in the order --help lists them.
FormatOptionValues GivenFormatOptions(const ExportRequest& request, const LevelFormat& format)
{
    FormatOptionValues given;
    for (const auto& [name, on] : request.formatFlags)
        if (on)
            given[name];
    for (const auto& [name, value] : request.formatValues)
        if (!value.empty())
            given[name] = QString::fromStdString(value);
    const std::vector<FormatOption> own = format.Options();
    for (const DeclaredOption& declared : DeclaredOptions()) {
        const bool taken = std::any_of(own.begin(), own.end(),
                                       [&](const FormatOption& option) { return option.name == declared.option.name; });
        if (!taken && given.contains(declared.option.name))
            throw CommandFailure(declared.option.name, declared.option.notTaken.arg(format.Name()));
    }
    return given;
}

void Run(CommandContext& context, const ExportRequest& request)
{
    const std::vector<int> numbers = LevelsArgument(request.levels);
    const LevelFormat& format = WritableFormat(request.format);
    ExportOptions options;
    options.settings = format.Settings(GivenFormatOptions(request, format));
    options.look = LookArgument(request.look, request.symbols);
    const QString romPath = PathArgument(request.rom);
    const QString output = PathArgument(request.output);
    RefuseStandardStreamsAmong({romPath});
    ExportTarget target;
    target.romPath = romPath;
    target.output = output;
    format.CheckTarget(options, target);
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
    std::vector<Planned> planned;
    for (const Level& level : levels) {
        options.fileName = toOneFile ? oneName : LevelBaseName(level.Number()) + QLatin1Char('.') + format.Extension();
        std::vector<OutputFile> produced;
        format.Write(level, options, produced);
        for (std::size_t i = 0; i < produced.size(); ++i) {
            // Each name once: a shared file comes with every level.
            const auto same = std::find_if(planned.begin(), planned.end(),
                                           [&](const Planned& p) { return p.file.name == produced[i].name; });
            if (same == planned.end())
                planned.push_back({produced[i], i == 0 ? Kind::Level : Kind::Shared, level.Number()});
            else if (same->file.bytes != produced[i].bytes)
                files.Add(produced[i]); // throws: a name twice with different bytes
        }
        target.levelFiles.emplace_back(level.Number(), options.fileName);
    }
    target.toOneFile = toOneFile;
    target.folder = toOneFile ? FolderOfLastPart(output) : (output.isEmpty() ? QStringLiteral(".") : output);
    target.holds = [&files](const QString& name) { return QFileInfo(files.PathOf(name)).isFile(); };
    const std::vector<ExportWideFile> wide = format.WideFiles(options, target);
    for (const ExportWideFile& file : wide)
        planned.push_back({file.file, file.merge ? Kind::Merged : Kind::Shared, 0, &file});
    QStringList report;
    FilesInTheWay inTheWay;
    const OutputFiles settled = Settle(planned, std::move(files), request, format, levels, report, inTheWay);
    // And those the writing would refuse, so that every file in the way is told at once.
    std::vector<FileFailure> refused;
    settled.Check(false, inputs, refused);
    for (const FileFailure& refusal : refused)
        inTheWay.Add(FormatError(refusal.File(), refusal.Message()));
    inTheWay.ThrowIfAny();
    settled.WriteAll(false, inputs);
    for (const QString& line : report)
        Print(context.out, FormatError::Escaped(line) + QLatin1Char('\n')); // a reason may quote a file
}

// "txt, png": the formats export writes that take an option, as --help names them.
std::string WritableFormatsThat(bool (LevelFormat::*takes)() const)
{
    QStringList names;
    // CanWrite is asked first, so formats that can only be read stay out of the help. The pointer
    // is dereferenced by hand because .* needs the object itself.
    for (const auto& format : BuiltInFormats().All())
        if (format->CanWrite() && ((*format).*takes)())
            names << format->Name();
    return names.join(QStringLiteral(", ")).toStdString();
}

// The export's help after its own: what the formats add to it, each sentence once.
QStringList FormatNotes(QString (LevelFormat::*note)() const)
{
    QStringList notes;
    for (const auto& format : BuiltInFormats().All())
        if (const QString text = ((*format).*note)(); format->CanWrite() && !text.isEmpty() && !notes.contains(text))
            notes << text;
    return notes;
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
            + std::string(FolderPathEnding())
            + ", or (for one level) does not end in the format's extension (.txt, .png, ...) is the folder of "
              "the level-NNN files; otherwise it is the one level's file. Missing folders on the way are made.");
    const std::string looks = WritableFormatsThat(&LevelFormat::HasLook);
    command
        ->add_option("--look", request->look,
                     looks
                         + ": how the cells are drawn: plain (block or empty, the default), symbols (a symbol "
                           "per code, as the editor's symbol look) or codes (the symbol with the code's "
                           "hexadecimal digit in a corner, so all 16 codes differ; its tileset is zunk-codes)")
        ->type_name("{plain,symbols,codes}");
    command->add_flag("--symbols", request->symbols, "the same as --look symbols");
    for (const DeclaredOption& declared : DeclaredOptions()) {
        const std::string name = declared.option.name.toStdString();
        const std::string help =
            (declared.formats.join(QStringLiteral(", ")) + QStringLiteral(": ") + declared.option.help).toStdString();
        if (declared.option.flag)
            command->add_flag(name, request->formatFlags[declared.option.name], help);
        else
            command->add_option(name, request->formatValues[declared.option.name], help);
    }
    command->add_flag("--force", request->force,
                      "replace files that differ from what this export writes (otherwise nothing is written when "
                      "one does); a level file edited since its export needs --force-edited");
    command->add_flag("--force-edited", request->forceEdited,
                      "replace also level files whose cells were edited since they were exported");
    QString footer = QStringLiteral(
        "Files are named level-005.txt and so on. Nothing is written when a level lies beyond the end of "
        "the ROM or a file is in the way (nor a folder made). Into a folder that holds an export already: a file "
        "already as this export writes it is left alone, a level file still as it was exported (its cells as its "
        "level-crc32 says) is replaced, one edited since is refused (--force-edited), and any other file that "
        "differs is refused (--force).");
    for (const QString& note : FormatNotes(&LevelFormat::ExportNote))
        footer += QLatin1Char(' ') + note;
    footer += QStringLiteral(" Examples:\n"
                             "  zunk-cli export game.nes 5 -o -\n"
                             "  zunk-cli export game.nes all -f txt -o levels\n"
                             "  zunk-cli export game.nes 1-16 -f png --look symbols -o pictures");
    for (const QString& example : FormatNotes(&LevelFormat::ExportExample))
        footer += QStringLiteral("\n  ") + example;
    command->footer(footer.toStdString());
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

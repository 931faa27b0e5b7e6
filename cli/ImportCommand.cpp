#include "cli/Commands.h"

#include <memory>
#include <optional>

#include <QFileInfo>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/CommandInputs.h"
#include "cli/LevelInputs.h"
#include "cli/LevelList.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "cli/StreamAliases.h"
#include "formats/FormatRegistry.h"
#include "formats/tiled/TiledTilesetFiles.h"

namespace zunk::cli {

namespace {

struct ImportRequest {
    std::string rom;
    std::string first;  // LEVELS, or alone the FOLDER
    std::string second; // FILE or FOLDER after LEVELS
    std::string format;
    bool dryRun = false;
    bool force = false;
};

// A level read from a file, with what the file says it was made from.
struct ReadLevel {
    Level level;
    QString shownName;
    std::optional<LevelOrigin> origin;
};

std::vector<LevelInput> FindInputs(const ImportRequest& request)
{
    if (request.second.empty()) {
        const QString folder = PathArgument(request.first);
        std::vector<int> levels;
        std::string error;
        if (!QFileInfo::exists(folder) && ParseLevelList(request.first, levels, error))
            throw CommandFailure(QString(),
                                 QStringLiteral("levels %1 need the FILE or FOLDER to import them from").arg(folder));
        if (QFileInfo(folder).isFile())
            return {NamedFileInput(folder)};
        return FindFolderInputs(folder, {});
    }
    const std::vector<int> levels = LevelsArgument(request.first);
    const QString path = PathArgument(request.second);
    if (path != QLatin1String("-") && QFileInfo(path).isDir()) {
        if (!request.format.empty())
            throw CommandFailure(
                QStringLiteral("-f"),
                QStringLiteral("names the format of one file; a folder's files are known by their extensions"));
        return FindFolderInputs(path, levels);
    }
    if (levels.size() != 1)
        throw CommandFailure(
            path, QStringLiteral("a file holds one level, and %1 levels are given; give a folder of level-NNN files")
                      .arg(levels.size()));
    return {FileInput(levels.front(), path, QString::fromStdString(request.format))};
}

// Reads every input; each one that is not sound gets its message, and then nothing goes on.
std::vector<ReadLevel> ReadInputs(CommandContext& context, const std::vector<LevelInput>& inputs,
                                  CommandInputs& identities)
{
    std::vector<ReadLevel> levels;
    int failures = 0;
    TiledTilesetFiles tilesets; // read once for all the maps that name them
    for (const LevelInput& input : inputs) {
        std::optional<LevelOrigin> origin;
        ImportSource source{input.path, input.shownName, {}, &tilesets, &origin};
        FormatError error;
        Level level(input.level);
        QStringList notes;
        std::optional<FileIdentity> identity;
        if (!ReadLevelInput(input, source.bytes, identity, error) || !input.format->Read(source, level, error, notes)) {
            PrintError(context.err, error);
            ++failures;
            continue;
        }
        if (identity)
            identities.Add(*identity, input.shownName,
                           input.path == QLatin1String("-") && !input.fromFolder ? FilePlace{{}, true, 0}
                                                                                 : FilePlace{input.path});
        for (const QString& note : notes)
            PrintMessage(context.err, note); // a note names its own place: file:line:column
        level.SetNumber(input.level);
        levels.push_back({level, input.shownName, origin});
    }
    // A map's tilesets are inputs too: the ROM may not be one of them.
    for (const auto& file : tilesets.FilesRead())
        identities.Add(file.identity, file.path, FilePlace{file.path});
    if (failures > 0)
        throw CommandFailure(
            QString(), failures == 1 ? QStringLiteral("nothing was written")
                                     : QStringLiteral("%1 inputs are not sound; nothing was written").arg(failures));
    return levels;
}

QString Cells(int count)
{
    return count == 1 ? QStringLiteral("1 cell") : QStringLiteral("%1 cells").arg(count);
}

// "level 5", "levels 1-32, 40".
QString LevelNames(const std::vector<int>& numbers)
{
    QStringList parts;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (j == i ? QString::number(numbers[i]) : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return (numbers.size() == 1 ? QStringLiteral("level ") : QStringLiteral("levels "))
           + parts.join(QStringLiteral(", "));
}

// A file made from the level being imported, whose level has changed in the ROM since, would undo
// those changes. A file made from another level (a copy) or that says nothing is not held back.
bool IsStale(const ReadLevel& read, const Level& now, int changed)
{
    return read.origin && changed > 0 && (read.origin->level == 0 || read.origin->level == read.level.Number())
           && read.origin->crc32 != LevelOrigin::Crc32Of(now);
}

QString StaleMessage(const ReadLevel& read, const Level& now, int changed, const QString& romPath, bool force)
{
    const QString head = QStringLiteral("level %1 changed in %2 since %3 was made (from level CRC32 %4, now %5): ")
                             .arg(read.level.Number())
                             .arg(romPath, read.shownName, LevelOrigin::Crc32Text(read.origin->crc32),
                                  LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(now)));
    // The file holds the level as it was edited, not as it was exported, so which of the cells
    // it changes were changed in the ROM since cannot be told: the count is of every cell whose
    // ROM value the import changes, any changed since among them.
    const QString cells = changed == 1 ? QStringLiteral("1 cell") : QStringLiteral("%1 cells").arg(changed);
    return head
           + (force ? QStringLiteral("--force: importing it changes %1 of the level as it is now, among them any "
                                     "changed since")
                          .arg(cells)
                    : QStringLiteral("importing it would change %1 of the level as it is now, among them any changed "
                                     "since; --force imports it anyway")
                          .arg(cells));
}

// Writes each changed level, then flushes them all to the disk at once. When a write or the flush
// fails, the levels already written get their old bytes back, the last first, so the ROM is as it
// was; otherwise the message names the levels that stay changed.
void WriteLevels(RomImage& rom, const std::vector<const Level*>& levels, const std::vector<Level>& previous)
{
    rom.DeferFlushes();
    std::size_t written = 0;
    std::optional<CommandFailure> failure;
    try {
        for (; written < levels.size(); ++written)
            rom.WriteLevel(*levels[written]);
        rom.Flush();
        return;
    } catch (const CommandFailure& e) {
        failure = e;
    }
    if (written == 0)
        throw *failure;
    std::vector<int> kept;
    QString reason;
    for (std::size_t i = written; i-- > 0;) {
        try {
            rom.WriteLevel(previous[i]);
        } catch (const CommandFailure& again) {
            kept.insert(kept.begin(), previous[i].Number());
            reason = again.Error().Message();
        }
    }
    std::vector<int> numbers;
    for (std::size_t i = 0; i < written; ++i)
        numbers.push_back(levels[i]->Number());
    if (kept.empty()) {
        try {
            rom.Flush();
        } catch (const CommandFailure& again) {
            kept = numbers;
            reason = again.Error().Message();
        }
    }
    const QString outcome =
        kept.empty()
            ? QStringLiteral("; %1 got back the bytes %2 had, so the ROM is as it was")
                  .arg(LevelNames(numbers), numbers.size() == 1 ? QStringLiteral("it") : QStringLiteral("they"))
            : QStringLiteral("; %1 could not be put back as they were (%2) and may stay changed")
                  .arg(LevelNames(kept), reason);
    QString first = failure->Error().Message();
    if (first.endsWith(QLatin1Char('.')))
        first.chop(1);
    throw CommandFailure(failure->Error().File(), first + outcome);
}

void Run(CommandContext& context, const ImportRequest& request)
{
    const QString romPath = PathArgument(request.rom);
    // The ROM first: it is written in place, and a message about the level files would land in it.
    RefuseStandardStreamsAmong({romPath});
    if (!QFileInfo::exists(romPath))
        throw CommandFailure(romPath,
                             QStringLiteral("no such file (import writes into an existing ROM, it never makes one)"));
    CommandInputs inputs;
    const std::vector<LevelInput> found = FindInputs(request);
    QStringList paths;
    for (const LevelInput& input : found)
        paths << input.path;
    RefuseStandardStreamsAmong(paths);
    // A level file that is the ROM is refused before it is read as a level (standard input too).
    CommandInputs romFile;
    romFile.AddPath(romPath, romPath);
    for (const LevelInput& input : found) {
        const bool standardInput = input.path == QLatin1String("-") && !input.fromFolder;
        const std::optional<FileLook> look = standardInput ? LookAtStandardStream(0) : LookAtPath(input.path);
        if (look && romFile.FindAlias(*look, standardInput ? FilePlace{{}, true, 0} : FilePlace{input.path}))
            throw CommandFailure(input.shownName,
                                 QStringLiteral("is the ROM itself, which import writes into; nothing was written"));
    }
    const std::vector<ReadLevel> read = ReadInputs(context, found, inputs);
    std::vector<Level> levels;
    for (const ReadLevel& one : read)
        levels.push_back(one.level);

    RomImage rom(romPath, romPath);
    const CommandInputs::Input* same = inputs.Find(rom.Identity());
    if (same == nullptr)
        same = inputs.FindAlias(romPath).input;
    if (same != nullptr)
        throw CommandFailure(same->shownName,
                             QStringLiteral("is the ROM itself, which import writes into; nothing was written"));
    for (const Level& level : levels)
        rom.RequireLevel(level.Number());
    std::vector<int> changes;
    std::vector<const Level*> toWrite;
    std::vector<Level> previous;
    int stale = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        Level old = rom.ReadLevel(level.Number());
        changes.push_back(old.CountChangedCells(level));
        if (IsStale(read[i], old, changes.back())) {
            // Both names may come from anywhere: printed as an error, their control characters are escaped.
            PrintError(context.err,
                       FormatError(QString(), StaleMessage(read[i], old, changes.back(), romPath, request.force)));
            ++stale;
        }
        // A level that stays as it is needs no write.
        if (changes.back() > 0) {
            toWrite.push_back(&level);
            previous.push_back(std::move(old));
        }
    }
    if (stale > 0 && !request.force)
        throw CommandFailure(QString(), stale == 1 ? QStringLiteral("nothing was written")
                                                   : QStringLiteral("%1 levels changed since their files were made; "
                                                                    "nothing was written")
                                                         .arg(stale));
    if (!request.dryRun && !toWrite.empty()) {
        WriteLevels(rom, toWrite, previous);
        std::vector<int> numbers;
        for (const Level* level : toWrite)
            numbers.push_back(level->Number());
        context.written = QStringLiteral("%1 of %2 written").arg(LevelNames(numbers), romPath);
    }

    // The report follows the writes: nothing is said to be written before it is.
    int levelsChanged = 0;
    int cellsChanged = 0;
    QString report;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int changed = changes[i];
        report += QStringLiteral("level %1: ").arg(levels[i].Number());
        if (changed == 0)
            report += request.dryRun ? QStringLiteral("no cell would change") : QStringLiteral("no cell changed");
        else
            report += Cells(changed) + (request.dryRun ? QStringLiteral(" would change") : QStringLiteral(" changed"));
        report += QLatin1Char('\n');
        levelsChanged += changed > 0 ? 1 : 0;
        cellsChanged += changed;
    }
    report += QStringLiteral("%1 of %2 levels %3, %4 in all%5\n")
                  .arg(levelsChanged)
                  .arg(levels.size())
                  .arg(request.dryRun ? QStringLiteral("would change") : QStringLiteral("changed"))
                  .arg(Cells(cellsChanged))
                  .arg(request.dryRun ? QStringLiteral(" (dry run: nothing was written)") : QString());
    Print(context.out, report);
}

} // namespace

void AddImportCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand(
        "import", "Write levels from files into the ROM: one level from a file, or the level-NNN files of a folder");
    auto request = std::make_shared<ImportRequest>();
    command->add_option("ROM", request->rom, "the ROM file to write into (it must exist)")->required();
    command
        ->add_option("LEVELS", request->first,
                     "the levels: 5, 1-16, 3,7,9-12 or all; or, given alone, the FOLDER whose level-NNN files are "
                     "all imported, or one level-NNN FILE, its level told by its name")
        ->required();
    command->add_option(
        "INPUT", request->second,
        "the file of the one level given (- is standard input, its format given by -f), or a folder that must hold "
        "a level-NNN file of each level given");
    command->add_option("-f,--format", request->format,
                        "the format of a single input file, when its extension does not say it: "
                            + BuiltInFormats().ReadableNames().join(QStringLiteral(", ")).toStdString());
    command->add_flag("-n,--dry-run", request->dryRun,
                      "check every input and say what would change, writing nothing (a stale file is refused "
                      "all the same)");
    command->add_flag("--force", request->force,
                      "import a file even when its level changed in the ROM since the file was exported");
    command->footer(
        "Forms: import ROM LEVEL FILE, import ROM LEVELS FOLDER, import ROM FOLDER, import ROM level-NNN.EXT. Every "
        "input is read and "
        "checked first; nothing is written unless all are sound and every level lies inside the ROM. Then "
        "each changed level's 336 bytes are written in place, and a line per level says how many cells "
        "changed. A file exported by zunk-cli names the CRC32 of the level it was made from; when that level "
        "has changed in the ROM since, and the file would change it, the import is refused (exit 2, nothing "
        "written), saying how many cells it would change, unless --force is given. Examples:\n"
        "  zunk-cli import game.nes 5 level-005.txt\n"
        "  zunk-cli import game.nes levels --dry-run\n"
        "  zunk-cli import game.nes 1-16 levels");
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

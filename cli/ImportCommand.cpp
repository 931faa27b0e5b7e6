#include "cli/Commands.h"

#include <memory>
#include <optional>

#include <QFileInfo>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/LevelInputs.h"
#include "cli/LevelList.h"
#include "cli/LevelMerge.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "files/CommandInputs.h"
#include "files/Interruptions.h"
#include "files/RomLock.h"
#include "files/StreamAliases.h"
#include "formats/DiskSideFiles.h"
#include "formats/FormatRegistry.h"

namespace zunk::cli {

namespace {

struct ImportRequest {
    std::string rom;
    std::string first;  // LEVELS, or alone the FOLDER
    std::string second; // FILE or FOLDER after LEVELS
    std::string format;
    bool dryRun = false;
    bool force = false;
    bool asLevel = false;
    bool verbose = false;
};

// A level read from a file, with what the file says it was made from.
struct ReadLevel {
    Level level;
    QString shownName;
    std::optional<LevelOrigin> origin;
    bool levelFromName = false; // level-NNN in a folder, or named alone without a level
};

// Whether a lone argument that names no file is a list of levels, its FILE or FOLDER forgotten.
bool IsLevelList(const std::string& argument)
{
    try {
        ParseLevelList(argument);
        return true;
    } catch (const CommandFailure&) {
        return false;
    }
}

std::vector<LevelInput> FindInputs(const ImportRequest& request)
{
    if (request.second.empty()) {
        const QString folder = PathArgument(request.first);
        if (!QFileInfo::exists(folder) && IsLevelList(request.first))
            throw CommandFailure(QString(),
                                 QStringLiteral("levels %1 need the FILE or FOLDER to import them from").arg(folder));
        if (QFileInfo(folder).isFile()) {
            LevelInput input = NamedFileInput(folder);
            input.levelFromName = true;
            return {input};
        }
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
    DiskSideFiles beside; // each read once for all the inputs that name it
    for (const LevelInput& input : inputs) {
        std::optional<LevelOrigin> origin;
        ImportSource source{input.path, input.shownName, {}, &beside, &origin};
        Level level(input.level);
        QStringList notes;
        std::optional<FileIdentity> identity;
        try {
            source.bytes = ReadLevelInput(input, identity);
            input.format->Read(source, level, notes);
        } catch (const FormatError& error) {
            // Each input is told and counted: one bad file does not hide the next one's faults.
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
        levels.push_back({level, input.shownName, origin, input.fromFolder || input.levelFromName});
    }
    // The files the inputs name are inputs too (a map's tilesets): the ROM may not be one of them.
    for (const auto& file : beside.FilesRead())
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
        // Extends j to the end of a run of consecutive numbers. For 1, 2, 3, 7 the first run ends
        // at index 2 and gives "1-3", then 7 stands alone: "levels 1-3, 7". Numbers out of order
        // are still listed, just not joined.
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (j == i ? QString::number(numbers[i]) : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    // Plural goes by the count of numbers, not of parts: 1, 2, 3 make the single part "1-3" but
    // are still "levels".
    return (numbers.size() == 1 ? QStringLiteral("level ") : QStringLiteral("levels "))
           + parts.join(QStringLiteral(", "));
}

// A file made from the level being imported, whose level has changed in the ROM since, would undo
// those changes. A file made from another level (a copy) or that says nothing is not held back.
bool IsStale(const ReadLevel& read, const Level& now, int changed)
{
    return read.origin && read.origin->crc32 && changed > 0
           && (read.origin->level == 0 || read.origin->level == read.level.Number())
           && *read.origin->crc32 != LevelOrigin::Crc32Of(now);
}

QString StaleMessage(const ReadLevel& read, const Level& now, int changed, const QString& romPath, bool force)
{
    const QString head = QStringLiteral("level %1 changed in %2 since %3 was made (from level CRC32 %4, now %5): ")
                             .arg(read.level.Number())
                             .arg(romPath, read.shownName, LevelOrigin::Crc32Text(*read.origin->crc32),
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
// fails, or SIGINT, SIGTERM or SIGHUP comes, the levels already written get their old bytes back,
// the last first, so the ROM is as it was; otherwise the message names the levels that stay
// changed. The signal is looked at before each level and after the flush: each level is one write,
// so none is ever left half-written, and a signal during the flush still undoes the import.
void WriteLevels(RomImage& rom, const std::vector<const Level*>& levels, const std::vector<Level>& previous)
{
    const InterruptionHold hold; // before anything is written, until the putting back is done
    rom.DeferFlushes();
    std::size_t written = 0;
    std::optional<CommandFailure> failure;
    try {
        for (; written < levels.size() && InterruptionHold::Noted() == 0; ++written)
            rom.WriteLevel(*levels[written]);
        if (InterruptionHold::Noted() == 0) {
            rom.Flush();
            if (InterruptionHold::Noted() == 0)
                return;
        }
    } catch (const CommandFailure& e) {
        failure = e;
    }
    // A signal that came meanwhile is answered here too: what is put back is said, then the signal
    // ends the process. Those that come while the levels are put back wait for it.
    const int signal = InterruptionHold::Take();
    const QString place = failure ? failure->Error().File() : rom.ShownName();
    const QString first =
        failure ? failure->Clause() : QStringLiteral("interrupted by %1").arg(InterruptionName(signal));
    const auto end = [&](const QString& message) {
        if (signal != 0)
            throw Interrupted(signal, FileFailure(place, message));
        throw CommandFailure(place, message);
    };
    if (written == 0)
        end(failure ? failure->Error().Message()
                    : first + QStringLiteral(" before any level was written; nothing was written"));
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
    end(first + outcome);
}

// How many conflicts the messages list one by one; the rest are counted.
constexpr int kListedConflicts = 100;

QString Code(int code)
{
    return QString(QLatin1Char("0123456789ABCDEF"[code & 0x0F]));
}

QString ConflictText(int level, const CellConflict& conflict)
{
    return QStringLiteral("level %1, row %2, column %3: %4 -> %5 in the ROM, %4 -> %6 in the file")
        .arg(level)
        .arg(conflict.cell / kColumns)
        .arg(conflict.cell % kColumns)
        .arg(Code(conflict.base), Code(conflict.rom), Code(conflict.file));
}

// A file that says it holds another level than the one it is imported into is a mistake, unless
// --as-level says the copy is meant.
FormatError LevelMismatch(const ReadLevel& read)
{
    const int says = read.origin->level;
    const int into = read.level.Number();
    const QString message =
        read.levelFromName
            ? QStringLiteral("is named for level %1 but says it holds level %2; rename it, or --as-level imports it "
                             "as level %1 all the same")
                  .arg(into)
                  .arg(says)
            : QStringLiteral(
                  "says it holds level %1, not level %2; import it as level %1, or --as-level imports it as level "
                  "%2 all the same")
                  .arg(says)
                  .arg(into);
    return FormatError(read.shownName, message, read.origin->levelLine, read.origin->levelColumn);
}

// One level judged against the ROM: what it becomes and how.
struct Judged {
    enum class Way {
        Whole,  // a file without a base: its cells, behind the level-crc32 guard
        Merged, // against the file's base
        Copied, // --as-level: the file's cells, no merge
    };
    Way way = Way::Whole;
    Level result;
    int changed = 0; // cells whose code in the ROM the import changes
    int kept = 0;    // cells the ROM changed since the base, kept
    std::vector<CellConflict> conflicts;
};

Judged Judge(const ReadLevel& read, const Level& now, const ImportRequest& request)
{
    Judged judged;
    if (request.asLevel) {
        judged.way = Judged::Way::Copied;
        judged.result = read.level;
    } else if (read.origin && read.origin->base) {
        LevelMerge merge = LevelMerge::Of(*read.origin->base, now, read.level, request.force);
        judged.way = Judged::Way::Merged;
        judged.result = std::move(merge.level);
        judged.kept = merge.keptRom;
        judged.conflicts = std::move(merge.conflicts);
    } else {
        judged.result = read.level;
    }
    judged.result.SetNumber(read.level.Number());
    judged.changed = now.CountChangedCells(judged.result);
    return judged;
}

// "level 20: 3 cells changed, 2 kept from the ROM, 1 conflict ...", and under it the conflicts
// --force gave the file's codes.
QString LevelLine(const ReadLevel& read, const Judged& judged, const ImportRequest& request, int& listed)
{
    QString line = QStringLiteral("level %1: ").arg(read.level.Number());
    if (judged.changed == 0)
        line += request.dryRun ? QStringLiteral("no cell would change") : QStringLiteral("no cell changed");
    else
        line += Cells(judged.changed) + (request.dryRun ? QStringLiteral(" would change") : QStringLiteral(" changed"));
    if (judged.kept > 0)
        line += QStringLiteral(", %1 kept from the ROM").arg(judged.kept);
    const int conflicts = static_cast<int>(judged.conflicts.size());
    if (conflicts > 0)
        line += QStringLiteral(", %1 %2").arg(conflicts).arg(
            request.force ? (conflicts == 1 ? QStringLiteral("conflict given the file's code by --force")
                                            : QStringLiteral("conflicts given the file's codes by --force"))
                          : (conflicts == 1 ? QStringLiteral("conflict") : QStringLiteral("conflicts")));
    if (judged.way == Judged::Way::Copied) {
        const int says = read.origin ? read.origin->level : 0;
        line += says != 0 && says != read.level.Number()
                    ? QStringLiteral(" (--as-level: the level replaced by level %1 of the file, no merge)").arg(says)
                    : QStringLiteral(" (--as-level: the level replaced by the file, no merge)");
    }
    line += QLatin1Char('\n');
    if (request.force)
        for (const CellConflict& conflict : judged.conflicts) {
            if (listed++ < kListedConflicts)
                line += QStringLiteral("  %1: the file's %2 written\n")
                            .arg(ConflictText(read.level.Number(), conflict), Code(conflict.file));
        }
    return line;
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
    if (!request.asLevel) {
        int mismatches = 0;
        for (const ReadLevel& one : read)
            if (one.origin && one.origin->level != 0 && one.origin->level != one.level.Number()) {
                PrintError(context.err, LevelMismatch(one));
                ++mismatches;
            }
        if (mismatches > 0)
            throw CommandFailure(QString(), mismatches == 1 ? QStringLiteral("nothing was written")
                                                            : QStringLiteral("%1 files hold other levels than they are "
                                                                             "imported into; nothing was written")
                                                                  .arg(mismatches));
    }

    // A dry run only reads the ROM.
    RomImage rom(romPath, romPath, request.dryRun ? RomFileAccess::ReadOnly : RomFileAccess::ReadWriteWherePermitted);
    const CommandInputs::Input* same = inputs.Find(rom.Identity());
    if (same == nullptr)
        same = inputs.FindAlias(romPath).input;
    if (same != nullptr)
        throw CommandFailure(same->shownName,
                             QStringLiteral("is the ROM itself, which import writes into; nothing was written"));
    // A ROM no one may write was made so on purpose, as a read-only output is: root could still
    // write into it, and the store would then change it where Windows and other users cannot. The
    // bits themselves are asked: Qt's WriteUser says what this user may do, which for root is all.
    constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!request.dryRun && (QFileInfo(romPath).permissions() & kWrite) == 0)
        throw CommandFailure(rom.ShownName(), QStringLiteral("is read-only; nothing was written (import does not "
                                                             "write into a read-only ROM, even as root: make it "
                                                             "writable first, or --dry-run to see the changes)"));
    for (const ReadLevel& one : read)
        rom.RequireLevel(one.level.Number());
    // From the reading of the levels judged to their flush: another import waits its turn.
    std::optional<RomLock> lock;
    if (!request.dryRun)
        lock.emplace(romPath, rom.ShownName());

    // Every level is judged before any is written: one conflict or stale file holds back all.
    std::vector<Judged> judged;
    std::vector<const Level*> toWrite;
    std::vector<Level> previous;
    int stale = 0;
    std::vector<int> conflictLevels;
    int conflictCount = 0;
    for (const ReadLevel& one : read) {
        Level old = rom.ReadLevel(one.level.Number());
        judged.push_back(Judge(one, old, request));
        const Judged& level = judged.back();
        if (level.way == Judged::Way::Whole && IsStale(one, old, level.changed)) {
            // Both names may come from anywhere: printed as an error, their control characters are escaped.
            PrintError(context.err,
                       FormatError(QString(), StaleMessage(one, old, level.changed, romPath, request.force)));
            ++stale;
        }
        if (!level.conflicts.empty() && !request.force) {
            conflictLevels.push_back(one.level.Number());
            for (const CellConflict& conflict : level.conflicts)
                if (conflictCount++ < kListedConflicts) {
                    const auto [line, column] =
                        one.origin->cellPlace ? one.origin->cellPlace(conflict.cell) : std::pair<int, int>();
                    PrintError(context.err,
                               FormatError(one.shownName, ConflictText(one.level.Number(), conflict), line, column));
                }
        }
        // A level that stays as it is needs no write.
        if (level.changed > 0)
            previous.push_back(std::move(old));
    }
    for (std::size_t i = 0; i < judged.size(); ++i)
        if (judged[i].changed > 0)
            toWrite.push_back(&judged[i].result);
    if (conflictCount > kListedConflicts)
        PrintMessage(context.err, QStringLiteral("and %1 more conflicts").arg(conflictCount - kListedConflicts));

    // The report follows the writes: nothing is said to be written before it is. A dry run
    // shows it even when the import would be refused.
    const auto report = [&] {
        const bool listAll = request.verbose || read.size() == 1;
        int levelsChanged = 0;
        int cellsChanged = 0;
        int kept = 0;
        int forced = 0;
        int quiet = 0;
        int listed = 0;
        QString text;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const Judged& level = judged[i];
            levelsChanged += level.changed > 0 ? 1 : 0;
            cellsChanged += level.changed;
            kept += level.kept;
            forced += request.force ? static_cast<int>(level.conflicts.size()) : 0;
            if (level.changed == 0 && level.conflicts.empty() && !listAll) {
                ++quiet;
                continue;
            }
            text += LevelLine(read[i], level, request, listed);
        }
        if (listed > kListedConflicts)
            text += QStringLiteral("  and %1 more conflicts given the file's codes\n").arg(listed - kListedConflicts);
        text += QStringLiteral("%1 of %2 levels %3, %4 in all")
                    .arg(levelsChanged)
                    .arg(read.size())
                    .arg(request.dryRun ? QStringLiteral("would change") : QStringLiteral("changed"))
                    .arg(Cells(cellsChanged));
        if (kept > 0)
            text += QStringLiteral(", %1 kept from the ROM").arg(Cells(kept));
        if (forced > 0)
            text += forced == 1 ? QStringLiteral(", 1 conflict given the file's code by --force")
                                : QStringLiteral(", %1 conflicts given the file's codes by --force").arg(forced);
        if (request.dryRun)
            text += QStringLiteral(" (dry run: nothing was written)");
        if (quiet > 0)
            text += quiet == 1 ? QStringLiteral("; 1 level with no change not listed (-v lists it)")
                               : QStringLiteral("; %1 levels with no change not listed (-v lists them)").arg(quiet);
        Print(context.out, text + QLatin1Char('\n'));
    };

    const bool refused = !request.force && (stale > 0 || conflictCount > 0);
    if (refused) {
        if (request.dryRun)
            report();
        QStringList why;
        if (conflictCount > 0)
            why << QStringLiteral("%1 %2 %3 (cells changed in both the ROM and the file, to different codes; "
                                  "--force takes the file's codes for them)")
                       .arg(LevelNames(conflictLevels),
                            conflictLevels.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                            conflictCount == 1 ? QStringLiteral("1 conflict")
                                               : QStringLiteral("%1 conflicts").arg(conflictCount));
        if (stale > 1 || (stale == 1 && conflictCount > 0))
            why << (stale == 1 ? QStringLiteral("1 level changed since its file was made")
                               : QStringLiteral("%1 levels changed since their files were made").arg(stale));
        why << QStringLiteral("nothing was written");
        throw CommandFailure(QString(), why.join(QStringLiteral("; ")));
    }
    if (!request.dryRun && !toWrite.empty()) {
        WriteLevels(rom, toWrite, previous);
        std::vector<int> numbers;
        for (const Level* level : toWrite)
            numbers.push_back(level->Number());
        context.written = QStringLiteral("%1 of %2 written").arg(LevelNames(numbers), romPath);
    }
    report();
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
                      "check every input and say what would change, writing nothing (conflicts and a stale file "
                      "are listed and refused all the same)");
    command->add_flag("--force", request->force,
                      "give conflicts the file's codes (cells changed both in the ROM and in the file since it was "
                      "exported), and import a file without a level-base even when its level changed since");
    command->add_flag("--as-level", request->asLevel,
                      "replace each level by its file's cells as they are, with no merge, even when the file says "
                      "it holds another level (a copy of one level to another)");
    command->add_flag("-v,--verbose", request->verbose, "list the levels that do not change too");
    command->footer(
        "Forms: import ROM LEVEL FILE, import ROM LEVELS FOLDER, import ROM FOLDER, import ROM level-NNN.EXT. Every "
        "input is read and checked first; nothing is written unless all are sound and every level lies inside "
        "the ROM. A file exported by zunk-cli keeps the level as exported (its level-base): the cells the file "
        "changed from it are written, the cells changed in the ROM since are kept, and a cell changed in both "
        "to different codes is a conflict, which refuses the whole import (exit 2, nothing written, each "
        "listed) unless --force gives it the file's code. A file that says it holds another level is refused "
        "unless --as-level. A file with only a level-crc32 is refused when its level changed since and it "
        "would change it, unless --force. Each changed level's 336 bytes are written in place, and a line per "
        "changed level says how many cells changed (-v lists the others). Examples:\n"
        "  zunk-cli import game.nes 5 level-005.txt\n"
        "  zunk-cli import game.nes levels --dry-run\n"
        "  zunk-cli import game.nes 1-16 levels");
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

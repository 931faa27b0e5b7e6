#include "cli/Commands.h"

#include <memory>

#include <QFileInfo>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/LevelInputs.h"
#include "cli/LevelList.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "formats/FormatRegistry.h"
#include "formats/InputFile.h"

namespace zunk::cli {

namespace {

struct ImportRequest {
    std::string rom;
    std::string first;  // LEVELS, or alone the FOLDER
    std::string second; // FILE or FOLDER after LEVELS
    std::string format;
    bool dryRun = false;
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
        return FindFolderInputs(folder, {});
    }
    const std::vector<int> levels = LevelsArgument(request.first);
    const QString path = PathArgument(request.second);
    if (QFileInfo(path).isDir()) {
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
std::vector<Level> ReadInputs(CommandContext& context, const std::vector<LevelInput>& inputs)
{
    std::vector<Level> levels;
    int failures = 0;
    for (const LevelInput& input : inputs) {
        ImportSource source{input.path, input.shownName, {}};
        FormatError error;
        Level level(input.level);
        QStringList notes;
        if (!ReadInputFile(input.path, input.shownName, input.format->MaxInputSize(), source.bytes, error)
            || !input.format->Read(source, level, error, notes)) {
            PrintError(context.err, error);
            ++failures;
            continue;
        }
        for (const QString& note : notes)
            PrintMessage(context.err, note); // a note names its own place: file:line:column
        level.SetNumber(input.level);
        levels.push_back(level);
    }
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

void Run(CommandContext& context, const ImportRequest& request)
{
    const QString romPath = PathArgument(request.rom);
    if (!QFileInfo::exists(romPath))
        throw CommandFailure(romPath,
                             QStringLiteral("no such file (import writes into an existing ROM, it never makes one)"));
    const std::vector<Level> levels = ReadInputs(context, FindInputs(request));

    RomImage rom(romPath, romPath);
    for (const Level& level : levels)
        rom.RequireLevel(level.Number());
    std::vector<int> changes;
    for (const Level& level : levels)
        changes.push_back(rom.ReadLevel(level.Number()).CountChangedCells(level));

    int levelsChanged = 0;
    int cellsChanged = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        const int changed = changes[i];
        // A level that stays as it is needs no write.
        if (changed > 0 && !request.dryRun)
            rom.WriteLevel(level);
        QString line = QStringLiteral("level %1: ").arg(level.Number());
        if (changed == 0)
            line += request.dryRun ? QStringLiteral("no cell would change") : QStringLiteral("no cell changed");
        else
            line += Cells(changed) + (request.dryRun ? QStringLiteral(" would change") : QStringLiteral(" changed"));
        Print(context.out, line + QLatin1Char('\n'));
        levelsChanged += changed > 0 ? 1 : 0;
        cellsChanged += changed;
    }
    Print(context.out, QStringLiteral("%1 of %2 levels %3, %4 in all%5\n")
                           .arg(levelsChanged)
                           .arg(levels.size())
                           .arg(request.dryRun ? QStringLiteral("would change") : QStringLiteral("changed"))
                           .arg(Cells(cellsChanged))
                           .arg(request.dryRun ? QStringLiteral(" (dry run: nothing was written)") : QString()));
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
                     "all imported")
        ->required();
    command->add_option(
        "INPUT", request->second,
        "the file of the one level given, or a folder that must hold a level-NNN file of each level given");
    command->add_option("-f,--format", request->format,
                        "the format of a single input file, when its extension does not say it: "
                            + BuiltInFormats().ReadableNames().join(QStringLiteral(", ")).toStdString());
    command->add_flag("-n,--dry-run", request->dryRun, "check every input and say what would change, writing nothing");
    command->footer(
        "Forms: import ROM LEVEL FILE, import ROM LEVELS FOLDER, import ROM FOLDER. Every input is read and "
        "checked first; nothing is written unless all are sound and every level lies inside the ROM. Then "
        "each changed level's 336 bytes are written in place, and a line per level says how many cells "
        "changed. Examples:\n"
        "  zunk-cli import game.nes 5 level-005.txt\n"
        "  zunk-cli import game.nes levels --dry-run\n"
        "  zunk-cli import game.nes 1-16 levels");
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

#include "cli/Commands.h"

#include <memory>

#include <QFileInfo>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "formats/LevelDifferences.h"

namespace zunk::cli {

namespace {

// Both files are held in memory; a ROM of the console is a few MiB at most.
constexpr std::uint64_t kMaxRomSize = std::uint64_t{256} << 20;

struct DiffRequest {
    std::string first;
    std::string second;
    std::string levels;
};

QByteArray WholeRom(const QString& path)
{
    const RomImage rom(path, path);
    if (rom.Length() > kMaxRomSize)
        throw CommandFailure(path, QStringLiteral("%1 bytes, more than the %2 a ROM file compared may have")
                                       .arg(rom.Length())
                                       .arg(kMaxRomSize));
    return rom.ReadBytes(0, rom.Length());
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

QChar Digit(int code)
{
    return QLatin1Char("0123456789ABCDEF"[code & 0x0F]);
}

QString Offset(std::uint64_t offset)
{
    return QStringLiteral("0x%1")
        .arg(offset, 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

QString Plural(std::uint64_t n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString Report(const LevelDifferences& d, const QString& firstName, const QString& secondName)
{
    QString text;
    for (const LevelDifferences::Cell& c : d.cells)
        text += QStringLiteral("level %1 row %2 column %3: %4 -> %5\n")
                    .arg(c.level)
                    .arg(c.row)
                    .arg(c.column)
                    .arg(Digit(c.from))
                    .arg(Digit(c.to));
    for (const LevelDifferences::Count& c : d.counts)
        text +=
            QStringLiteral("level %1: %2\n")
                .arg(c.level)
                .arg(c.cells == 1 ? QStringLiteral("1 cell differs") : QStringLiteral("%1 cells differ").arg(c.cells));
    for (int level : d.onlyInFirst)
        text += QStringLiteral("level %1: only in %2; %3 ends before it\n").arg(level).arg(firstName, secondName);
    for (int level : d.onlyInSecond)
        text += QStringLiteral("level %1: only in %2; %3 ends before it\n").arg(level).arg(secondName, firstName);
    if (d.firstSize != d.secondSize)
        text += QStringLiteral("sizes differ: %1 has %2 bytes, %3 has %4\n")
                    .arg(firstName)
                    .arg(d.firstSize)
                    .arg(secondName)
                    .arg(d.secondSize);
    if (d.outsideBytes > 0) {
        text += QStringLiteral("outside the levels: %1 in %2\n")
                    .arg(Plural(d.outsideBytes, "byte differs", "bytes differ"),
                         Plural(d.outside.size(), "range", "ranges"));
        for (const ByteRange& r : d.outside)
            text +=
                r.length == 1
                    ? QStringLiteral("  %1 (1 byte)\n").arg(Offset(r.offset))
                    : QStringLiteral("  %1-%2 (%3 bytes)\n").arg(Offset(r.offset), Offset(r.End() - 1)).arg(r.length);
    }
    return text;
}

void Run(CommandContext& context, const DiffRequest& request)
{
    const bool chosen = !request.levels.empty();
    const std::vector<int> levels = LevelsArgument(chosen ? request.levels : std::string("all"));
    const QString firstPath = PathArgument(request.first);
    const QString secondPath = PathArgument(request.second);
    const QByteArray first = WholeRom(firstPath);
    const QByteArray second = WholeRom(secondPath);
    const LevelDifferences d = LevelDifferences::Compare(Bytes(first), Bytes(second), levels);
    // Levels neither file holds are only an error when they were asked for by number.
    if (chosen && !d.inNeither.empty())
        throw CommandFailure(QString(),
                             QStringLiteral("level %1 lies beyond the end of both files (%2 has %3 bytes, %4 has %5)")
                                 .arg(d.inNeither.front())
                                 .arg(firstPath)
                                 .arg(first.size())
                                 .arg(secondPath)
                                 .arg(second.size()));
    Print(context.out, Report(d, firstPath, secondPath));
    context.exitCode = d.Any() ? ExitCode::Differences : ExitCode::Ok;
}

} // namespace

void AddDiffCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand(
        "diff", "Show every cell that differs between two ROM files, and the bytes outside the levels that differ");
    auto request = std::make_shared<DiffRequest>();
    command->add_option("A", request->first, "the first ROM file (only read)")->required();
    command->add_option("B", request->second, "the second ROM file (only read)")->required();
    command->add_option("LEVELS", request->levels, "the levels to compare: 5, 1-16, 3,7,9-12 or all (the default)");
    command->footer("Each cell that differs is one line, 'level 5 row 3 column 7: 1 -> 9' (rows and columns count from "
                    "0, codes in hexadecimal as in the text format), then a count per level. Bytes outside all 112 "
                    "levels that differ are counted and their ranges listed. Prints nothing when the files are equal.\n"
                    "Exit status: 0 equal, 1 different, 2 trouble. Example:\n"
                    "  zunk-cli diff original.nes edited.nes 1-16");
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

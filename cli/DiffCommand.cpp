/*
 * Compares two ROM files and prints where they differ. Run turns the request into levels and
 * paths, opens both files, has RomChange compute the differences, and only then lets WriteReport
 * print them. The exit code comes from Differs, which reads the same RomChange as the report, so
 * the two have to agree on what counts as a difference. Output passes through ReportWriter, whose
 * destructor sends the last part to the stream.
 */
#include "cli/Commands.h"

#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/Arguments.h"
#include "cli/ChangeReport.h"
#include "cli/CommandFailure.h"
#include "cli/RomBlocks.h"
#include "files/StreamAliases.h"
#include "formats/FormatError.h"
#include "formats/Plural.h"
#include "formats/RomChange.h"
#include "formats/RomSizeLimit.h"

namespace zunk::cli {

namespace {

// Indexed by a value masked to four bits, so the index stays between 0 and 15.
constexpr char kDigits[] = "0123456789ABCDEF";

// The option values as typed. Run checks and converts them, and an empty levels text means that
// the argument was not given.
struct DiffRequest {
    std::string first;
    std::string second;
    std::string levels;
};

// The report, formatted straight into a buffer that goes out whenever it fills: a report of a
// million lines costs what writing them costs.
class ReportWriter {
public:
    // The reserve goes 256 bytes past the flush mark, so an ordinary line that crosses the mark
    // does not make the buffer grow. Longer pieces still may.
    explicit ReportWriter(std::ostream& out) : m_out(out) { m_text.reserve(kFlushAt + 256); }
    // Needed for whatever is left below the flush mark, and for the early return in WriteReport.
    ~ReportWriter() { Flush(); }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    ReportWriter& operator<<(std::string_view text)
    {
        m_text += text;
        return *this;
    }
    ReportWriter& operator<<(char c)
    {
        m_text += c;
        return *this;
    }
    ReportWriter& operator<<(std::uint64_t n)
    {
        char digits[24];
        // std::to_chars adds no terminator, so the digits are appended by their begin and end
        // pointers.
        m_text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
        return *this;
    }
    // "1 byte differs", "2 bytes differ".
    ReportWriter& Plural(std::uint64_t n, std::string_view one, std::string_view many)
    {
        return *this << n << ' ' << PluralWords(n, one, many);
    }
    // The end of a line: the buffer goes out once it holds enough (the ranges outside the levels,
    // at most a thousand lines, come as one piece).
    ReportWriter& End()
    {
        m_text += '\n';
        if (m_text.size() >= kFlushAt)
            Flush();
        return *this;
    }
    void Flush()
    {
        // A failed write is not reported here. It stays in the stream's state, which
        // RunCommandLine tests once the command is done.
        m_out.write(m_text.data(), std::streamsize(m_text.size()));
        m_text.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 64 * 1024;

    std::ostream& m_out;
    std::string m_text;
};

// diff shows a level's cells only where both files hold all of it; a level one file holds whole
// and the other not is only in that one, and one that neither holds whole is in neither.
bool InBoth(const RomChange::LevelChange& level)
{
    return level.inFirst && level.inSecond;
}

// The first level asked for that neither file holds whole.
const RomChange::LevelChange* InNeither(const RomChange& change)
{
    for (const RomChange::LevelChange& level : change.Levels())
        if (!level.inFirst && !level.inSecond)
            return &level;
    return nullptr;
}

// A level held whole by both files differs by its cells, one held by a single file differs by that
// alone, and one held by neither adds nothing here. Unequal sizes are enough by themselves, even
// when no cell or outside byte differs.
bool Differs(const RomChange& change)
{
    for (const RomChange::LevelChange& level : change.Levels())
        if (InBoth(level) ? !level.cells.empty() : level.inFirst || level.inSecond)
            return true;
    return !change.Outside().Empty() || change.FirstSize() != change.SecondSize();
}

void WriteReport(std::ostream& out, const RomChange& change, const QString& firstPath, const QString& secondPath)
{
    // The views below point into these two arrays, which therefore have to live until the report
    // is finished. Escaping the names once also spares doing it again for every line.
    const QByteArray firstBytes = FormatError::Escaped(firstPath).toUtf8();
    const QByteArray secondBytes = FormatError::Escaped(secondPath).toUtf8();
    const std::string_view firstName(firstBytes.constData(), std::size_t(firstBytes.size()));
    const std::string_view secondName(secondBytes.constData(), std::size_t(secondBytes.size()));
    ReportWriter w(out);
    // The levels are walked once per kind of line, so the report comes in blocks: first all cells,
    // then the counts, then levels only in the first file, then those only in the second.
    for (const RomChange::LevelChange& level : change.Levels()) {
        if (!InBoth(level))
            continue;
        // The casts choose the overload for numbers: a plain int would convert equally well to
        // char and be ambiguous. A cell going from 1 to 9 ends in "1 -> 9".
        for (const RomChange::Cell& c : level.cells)
            (w << "level " << std::uint64_t(level.level) << " row " << std::uint64_t(c.row) << " column "
               << std::uint64_t(c.column) << ": " << kDigits[c.from & 0x0F] << " -> " << kDigits[c.to & 0x0F])
                .End();
    }
    for (const RomChange::LevelChange& level : change.Levels())
        if (InBoth(level) && !level.cells.empty())
            (w << "level " << std::uint64_t(level.level) << ": ")
                .Plural(std::uint64_t(level.cells.size()), "cell differs", "cells differ")
                .End();
    for (const RomChange::LevelChange& level : change.Levels())
        if (level.inFirst && !level.inSecond)
            (w << "level " << std::uint64_t(level.level) << ": only in " << firstName << "; " << secondName
               << " ends before it")
                .End();
    for (const RomChange::LevelChange& level : change.Levels())
        if (!level.inFirst && level.inSecond)
            (w << "level " << std::uint64_t(level.level) << ": only in " << secondName << "; " << firstName
               << " ends before it")
                .End();
    if (change.FirstSize() != change.SecondSize())
        (w << "sizes differ: " << firstName << " has " << change.FirstSize() << " bytes, " << secondName << " has "
           << change.SecondSize())
            .End();
    if (change.Outside().Empty())
        return;
    w << "outside the levels: ";
    w.Plural(change.Outside().Bytes(), "byte differs", "bytes differ") << " in ";
    w.Plural(change.Outside().Count(), "range", "ranges").End();
    // Every line of this piece already ends in a newline, so End is not called; the writer's
    // destructor sends it out.
    w << ChangeReport::RangeLines(change.Outside(), "  ");
}

RomBlocks OpenRom(const QString& path)
{
    RomBlocks rom(path, path);
    // A file of exactly the limit is accepted. The check comes before any comparison, so an
    // oversized file is refused without being compared.
    if (rom.Size() > kMaxRomFileSize)
        throw CommandFailure(path, QStringLiteral("%1 bytes, more than the %2 a ROM file compared may have")
                                       .arg(rom.Size())
                                       .arg(kMaxRomFileSize));
    return rom;
}

void Run(CommandContext& context, const DiffRequest& request)
{
    const bool chosen = !request.levels.empty();
    const std::vector<int> levels = LevelsArgument(chosen ? request.levels : std::string("all"));
    const QString firstPath = PathArgument(request.first);
    const QString secondPath = PathArgument(request.second);
    // Comes before either file is opened, so a refused path is never read through OpenRom.
    RefuseStandardStreamsAmong({firstPath, secondPath});
    RomBlocks first = OpenRom(firstPath);
    RomBlocks second = OpenRom(secondPath);
    // The comparison is complete before the first line is printed, so the failure below leaves no
    // half report on standard output.
    const RomChange change = RomChange::Between(first, second, levels);
    // Levels neither file holds are only an error when they were asked for by number.
    if (const RomChange::LevelChange* missing = InNeither(change); chosen && missing)
        throw CommandFailure(QString(),
                             QStringLiteral("level %1 lies beyond the end of both files (%2 has %3 bytes, %4 has %5)")
                                 .arg(QString::number(missing->level), firstPath, QString::number(first.Size()),
                                      secondPath, QString::number(second.Size())));
    WriteReport(context.out, change, firstPath, secondPath);
    // Set only after the report was handed to the stream; a failure thrown earlier leaves the
    // context's code alone and gets its exit code from RunCommandLine.
    context.exitCode = Differs(change) ? ExitCode::Differences : ExitCode::Ok;
}

} // namespace

void AddDiffCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand(
        "diff", "Show every cell that differs between two ROM files, and the bytes outside the levels that differ");
    // The options store into this object during parsing, after this function has returned. The
    // callback's copy of the pointer keeps it alive until then.
    auto request = std::make_shared<DiffRequest>();
    command->add_option("A", request->first, "the first ROM file (only read)")->required();
    command->add_option("B", request->second, "the second ROM file (only read)")->required();
    command->add_option("LEVELS", request->levels, "the levels to compare: 5, 1-16, 3,7,9-12 or all (the default)");
    command->footer(
        "Each cell that differs is one line, 'level 5 row 3 column 7: 1 -> 9' (rows and columns count from "
        "0, codes in hexadecimal as in the text format), then a count per level. Bytes outside all 112 "
        "levels that differ are counted and the first 1000 of their ranges listed. Prints nothing when the files "
        "are equal.\n"
        "Exit status: 0 equal, 1 different, 2 trouble. Example:\n"
        "  zunk-cli diff original.nes edited.nes 1-16");
    // The context is captured by reference, so it has to outlive the parse that runs this
    // callback.
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

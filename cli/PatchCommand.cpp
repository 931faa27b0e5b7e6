/*
 * Implements the patch command with its subcommands create, apply and info. AddPatchCommand
 * declares the options and binds each subcommand to its function here. Each function first refuses
 * standard streams as inputs, then reads its inputs whole and does its work in memory. Create and
 * Apply write one file and only then report on standard output; Info writes no file. FormatErrors
 * from parsing, making or applying a patch are caught here and tied to the file they concern.
 */
#include "cli/Commands.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QFile>

#include "cli/Arguments.h"
#include "cli/ChangeReport.h"
#include "cli/CommandFailure.h"
#include "cli/Messages.h"
#include "files/BoundedFile.h"
#include "files/CommandInputs.h"
#include "files/OutputFiles.h"
#include "files/StreamAliases.h"
#include "files/WholeFile.h"
#include "formats/Crc32.h"
#include "formats/Plural.h"
#include "formats/patch/LevelTouches.h"
#include "formats/patch/PatchFormats.h"
#include "formats/patch/PatchLimits.h"

namespace zunk::cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A view without ownership: the QByteArray must outlive it and stay unmodified, so callers keep
// the bytes in a local variable rather than passing a temporary they need later.
std::span<const std::uint8_t> View(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The bytes as they are, for writing out: no copy of a result that may be tens of MiB.
QByteArray Unowned(const Bytes& bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A whole input, refused from its size when it is larger than any the commands accept: a ROM,
// or a patch, which may be a little larger than the largest ROM.
QByteArray ReadInput(const std::string& argument, std::uint64_t limit = kMaxPatchedFileSize)
{
    // The same path serves to open the file and to name it in messages.
    const QString path = PathArgument(argument);
    return ReadWholeRegularFile(path, path, qint64(limit));
}

// What apply and info both say of an IPS patch whose records reach past the ROM's end:
// "its records reach past the end of game.nes (1000 bytes), so the result grows to ...".
QString Growth(const QString& romName, std::uint64_t romSize, std::uint64_t resultSize)
{
    return QStringLiteral(
               "its records reach past the end of %1 (%2), so the result grows to %3; is it for another ROM?")
        .arg(romName, Plural(romSize, "byte", "bytes"), Plural(resultSize, "byte", "bytes"));
}

// A parsed patch with the format that recognised it. The format is only pointed to, not owned, and
// is kept because the commands later ask it for its name and whether it checks its source.
struct Patch {
    const PatchFormat* format = nullptr;
    std::unique_ptr<ParsedPatch> parsed;
};

// The format comes from the content, so a misleading file name does no harm. An unrecognised patch
// and a malformed one both end as a CommandFailure under the patch's name.
Patch ParsePatch(const QByteArray& bytes, const QString& shownName)
{
    try {
        const PatchFormat& format = PatchFormatOf(View(bytes));
        return Patch{&format, format.Parse(View(bytes))};
    } catch (const FormatError& e) {
        throw CommandFailure(shownName, e.Message());
    }
}

QString Names(const char* conjunction)
{
    return PatchFormatNames(QLatin1String(conjunction));
}

// "neither ips nor bps"; "none of ips, bps or xyz" once there are more.
QString NoneOfTheWords()
{
    // Worded from the registered formats, so another one needs no change here.
    const auto& formats = PatchFormats();
    if (formats.size() == 2)
        return QStringLiteral("neither %1 nor %2").arg(formats[0]->Extension(), formats[1]->Extension());
    return QStringLiteral("none of ") + PatchFormatExtensions(QStringLiteral("or"));
}

// Two names for the same file (a link, another spelling, a hard link, a path through "..", a
// name a file system numbers apart): writing output would replace the input.
bool SameFile(const QString& input, const QString& output)
{
    CommandInputs inputs;
    inputs.AddPath(input, input);
    // When there is no look at the output to compare, the answer is false. Otherwise the match is
    // made on the file found, not on the spelling of the two paths.
    const std::optional<FileLook> target = OutputFiles::LookToReplace(output);
    return target && inputs.FindAlias(*target, FilePlace{output, false});
}

// Unowned only borrows the bytes, which is enough because the caller's vector lives until the
// write returns. The inputs go along so that the write knows which files were read.
void WriteResult(const std::string& argument, const Bytes& bytes, bool force, const CommandInputs& inputs)
{
    WriteWholeFile(PathArgument(argument), Unowned(bytes), force, inputs);
}

// The files a command read, handed to WriteResult. The loop goes over pointers, which avoids
// copying the two strings.
CommandInputs Inputs(const std::string& first, const std::string& second)
{
    CommandInputs inputs;
    for (const std::string* argument : {&first, &second})
        inputs.AddPath(PathArgument(*argument), PathArgument(*argument));
    return inputs;
}

struct CreateOptions {
    std::string original;
    std::string modified;
    std::string output;
    std::string format;
    bool levelsOnly = false;
    bool force = false;
};

// Works out the format and the clash with an input before reading either ROM, so a bad command
// line fails early. After that, the patch is built completely before the output is touched.
void Create(CommandContext& context, const CreateOptions& o)
{
    RefuseStandardStreamsAmong({PathArgument(o.original), PathArgument(o.modified)});
    const QString outPath = PathArgument(o.output);
    // --format takes precedence over the extension: "out.ips" with --format bps gives a BPS patch.
    // Both lookups return null for an unknown format, and the message then blames whichever of the
    // two was used.
    const PatchFormat* format =
        o.format.empty() ? PatchFormatOfName(outPath) : PatchFormatOfWord(QString::fromStdString(o.format));
    if (!format)
        throw CommandFailure(
            o.format.empty() ? outPath : QStringLiteral("--format"),
            o.format.empty() ? QStringLiteral("the patch's name must end in %1, or --format must say which")
                                   .arg(PatchFormatExtensions(QStringLiteral("or"), QStringLiteral(".")))
                             : QStringLiteral("'%1' is %2").arg(QString::fromStdString(o.format), NoneOfTheWords()));
    // Checked even with --force, which allows replacing an old patch but not a ROM the patch is
    // made from.
    for (const std::string* input : {&o.original, &o.modified})
        if (SameFile(PathArgument(*input), outPath))
            throw CommandFailure(
                outPath, QStringLiteral("is one of the ROMs the patch is made from; write the patch to another file"));
    const QByteArray original = ReadInput(o.original);
    const QByteArray modified = ReadInput(o.modified);

    // The modified file itself is the target, unless only the levels go into the patch.
    Bytes levelsOnly;
    // target is only a view, of modified or of levelsOnly. Both are declared in this scope because
    // target is read again for the report after the patch is written.
    std::span<const std::uint8_t> target = View(modified);
    QString leftOut;
    if (o.levelsOnly) {
        levelsOnly = KeepLevelChangesOnly(View(original), View(modified));
        target = levelsOnly;
        // Measured against the full modified ROM, not the reduced target: the reduced one no
        // longer has the differences that are to be listed as left out.
        const LevelTouches change = LevelTouches::FromChange(View(original), View(modified));
        if (!change.Outside().Empty())
            leftOut =
                QStringLiteral("left out: %1 outside the levels\n").arg(Plural(change.OutsideBytes(), "byte", "bytes"))
                + ChangeReport::Ranges(change.Outside(), QStringLiteral("  "));
    }
    Bytes patch;
    try {
        // Built from target, so with --levels-only the patch leads to the reduced ROM and not to
        // MODIFIED itself.
        patch = format->Create(View(original), target);
    } catch (const FormatError& e) {
        throw CommandFailure(PathArgument(o.modified), e.Message() + QStringLiteral("; nothing was written"));
    }
    WriteResult(o.output, patch, o.force, Inputs(o.original, o.modified));
    // Set as soon as the file exists, before any report is put together or printed.
    context.written = outPath + QStringLiteral(" was written");

    // Compared with target, so the report covers what the patch does. Differences dropped by
    // --levels-only appear only in leftOut, which is printed last.
    const LevelTouches touches = LevelTouches::FromChange(View(original), target);
    QString text = QStringLiteral("wrote %1: %2 patch, %3\n")
                       .arg(FormatError::Escaped(outPath), format->Name(), Plural(patch.size(), "byte", "bytes"));
    text += QStringLiteral("levels changed:\n") + ChangeReport::Levels(touches);
    if (!touches.Outside().Empty())
        text += QStringLiteral("outside the levels: %1\n").arg(Plural(touches.OutsideBytes(), "byte", "bytes"))
                + ChangeReport::Ranges(touches.Outside(), QStringLiteral("  "));
    Print(context.out, text + leftOut);
}

struct ApplyOptions {
    std::string rom;
    std::string patch;
    std::string output;
    bool force = false;
};

// The result is computed in full before the output is written, so a patch that cannot be parsed or
// applied leaves an existing OUT as it was, even with --force.
void Apply(CommandContext& context, const ApplyOptions& o)
{
    RefuseStandardStreamsAmong({PathArgument(o.rom), PathArgument(o.patch)});
    const QString romPath = PathArgument(o.rom);
    const QString outPath = PathArgument(o.output);
    if (SameFile(romPath, outPath))
        throw CommandFailure(
            outPath,
            QStringLiteral("is the ROM itself; apply never changes the ROM (write the result to another file)"));
    const QByteArray rom = ReadInput(o.rom);
    // A patch has its own limit, as it may be a little larger than the largest ROM.
    const QByteArray patchBytes = ReadInput(o.patch, kMaxPatchFileSize);
    const QString patchName = PathArgument(o.patch);
    const Patch patch = ParsePatch(patchBytes, patchName);
    Bytes result;
    try {
        // A failure is reported under the patch's name, although the cause may equally be that the
        // ROM is the wrong one.
        result = patch.parsed->Apply(View(rom));
    } catch (const FormatError& e) {
        throw CommandFailure(patchName, e.Message());
    }
    WriteResult(o.output, result, o.force, Inputs(o.rom, o.patch));
    context.written = outPath + QStringLiteral(" was written");
    // A patch without checksums cannot tell the ROM it was made for; one that grows the file hints
    // at another one.
    if (!patch.format->ChecksItsSource() && result.size() > std::size_t(rom.size()))
        PrintMessage(context.err, patchName + QStringLiteral(": ")
                                      + Growth(romPath, static_cast<std::uint64_t>(rom.size()), result.size()));
    // Print writes text as it stands, so the path is escaped here. The growth warning takes
    // romPath unescaped because PrintMessage escapes its whole message. That warning goes to the
    // error stream and does not change the exit code.
    Print(context.out,
          QStringLiteral("wrote %1: %2, CRC32 %3\n")
              .arg(FormatError::Escaped(outPath), Plural(result.size(), "byte", "bytes"), CrcText(Crc32(result))));
}

// With a ROM, info applies the patch in memory: the cells it really changes, and whether it fits.
void Info(CommandContext& context, const std::string& patchArgument, const std::string& romArgument)
{
    const QString patchName = PathArgument(patchArgument);
    // An absent ROM is passed as an empty name, keeping one call for both forms of the command.
    RefuseStandardStreamsAmong({patchName, romArgument.empty() ? QString() : PathArgument(romArgument)});
    const QByteArray patchBytes = ReadInput(patchArgument, kMaxPatchFileSize);
    const Patch patch = ParsePatch(patchBytes, patchName);
    // Stays empty without a ROM argument. The branch below tests the argument and not these bytes,
    // so an empty ROM file still counts as a ROM given.
    QByteArray rom;
    if (!romArgument.empty())
        rom = ReadInput(romArgument);

    QString text = QStringLiteral("format: %1\nsize: %2\n")
                       .arg(patch.format->Name(), Plural(std::uint64_t(patchBytes.size()), "byte", "bytes"));
    text += patch.parsed->Describe();

    // Without a ROM there is nothing to compare, so the touches come from the ranges the patch
    // says it writes. A byte rewritten with the value it already had counts here, but not in the
    // comparison made when a ROM is given.
    if (romArgument.empty()) {
        LevelTouches touches;
        patch.parsed->ForEachWrittenRange([&touches](const ByteRange& r) { touches.AddWritten(r); });
        text += QStringLiteral("levels written:\n") + ChangeReport::Levels(touches, QStringLiteral("written"));
        // Without the ROM nobody knows what a written byte held before: a byte holds two cells,
        // and create's count of one changed cell is two here.
        if (touches.AnyLevel())
            text += QStringLiteral("  (a patch writes whole bytes, two cells each: the cells written can be more than "
                                   "the cells create counted as changed; give the ROM to count only those)\n");
        if (!touches.Outside().Empty())
            text +=
                QStringLiteral("written outside the levels: %1\n").arg(Plural(touches.OutsideBytes(), "byte", "bytes"))
                + ChangeReport::Ranges(touches.Outside(), QStringLiteral("  "));
        Print(context.out, text);
        return;
    }

    // Only shown on standard output, never used to reach the file.
    const QString romName = FormatError::Escaped(PathArgument(romArgument));
    Bytes result;
    try {
        // A patch that does not fit is an answer and not a failure of the command: the description
        // gathered so far is still printed, with the reason, and only the exit code tells. Apply
        // throws a CommandFailure in the same case.
        result = patch.parsed->Apply(View(rom));
    } catch (const FormatError& e) {
        Print(context.out, text + QStringLiteral("fits %1: no: %2\n").arg(romName, FormatError::Escaped(e.Message())));
        context.exitCode = ExitCode::Differences;
        return;
    }
    // A patch of 1000 bytes of ROM that gives 1200 grows it. This matters only for formats that do
    // not check their source; the checksum branch below comes first and ignores it.
    const bool grows = result.size() > std::size_t(rom.size());
    QString fits = QStringLiteral("fits %1: ").arg(romName);
    // Apply has returned without throwing, and for a format that checks its source this is taken
    // as the match. Growing still counts as fitting, so the exit code is left alone.
    if (patch.format->ChecksItsSource())
        fits += QStringLiteral("yes (size and CRC32 match)\n");
    else if (grows) // as apply, which writes it with this warning
        fits += QStringLiteral("yes, but ") + Growth(romName, static_cast<std::uint64_t>(rom.size()), result.size())
                + QLatin1Char('\n');
    else
        fits +=
            QStringLiteral("yes, every record lies inside it (%1 has no checksum to tell the ROM it was made for)\n")
                .arg(patch.format->Name());
    // Compares the ROM with the result, so only bytes that really differ are counted, as Create
    // does for its report.
    const LevelTouches touches = LevelTouches::FromChange(View(rom), result);
    text +=
        fits
        + QStringLiteral("result: %1, CRC32 %2\n").arg(Plural(result.size(), "byte", "bytes"), CrcText(Crc32(result)));
    text += QStringLiteral("levels changed:\n") + ChangeReport::Levels(touches);
    if (!touches.Outside().Empty())
        text += QStringLiteral("changed outside the levels: %1\n").arg(Plural(touches.OutsideBytes(), "byte", "bytes"))
                + ChangeReport::Ranges(touches.Outside(), QStringLiteral("  "));
    Print(context.out, text);
}

} // namespace

// The callbacks run while CLI11 parses, after this function has returned. The option values
// therefore live in shared_ptrs that the lambdas copy, since CLI11 keeps references to them; plain
// locals would dangle. context is captured by reference and must outlive the parsing.
void AddPatchCommand(CLI::App& app, CommandContext& context)
{
    auto* patch = app.add_subcommand(
        "patch", QStringLiteral("Make, apply and inspect %1 patches of a ROM").arg(Names("and")).toStdString());
    // Exactly one of the three must follow, so "patch" alone is a usage error.
    patch->require_subcommand(1);

    auto* create = patch->add_subcommand("create", "Write the patch that turns ORIGINAL into MODIFIED");
    auto c = std::make_shared<CreateOptions>();
    create->add_option("ORIGINAL", c->original, "the original ROM (only read)")->required();
    create->add_option("MODIFIED", c->modified, "the edited ROM (only read)")->required();
    create
        ->add_option("-o,--output", c->output,
                     QStringLiteral("the patch to write: its name ends in %1 (missing folders on the way are made)")
                         .arg(PatchFormatExtensions(QStringLiteral("or"), QStringLiteral(".")))
                         .toStdString())
        ->required();
    // Not required: left empty, it makes Create go by the output's extension.
    create->add_option(
        "--format", c->format,
        QStringLiteral("%1, whatever the patch's name").arg(PatchFormatExtensions(QStringLiteral("or"))).toStdString());
    create->add_flag("--levels-only", c->levelsOnly,
                     "only bytes inside the 112 levels; other differences are listed as left out");
    create->add_flag("--force", c->force, "replace an existing patch file");
    create->callback([&context, c] { Create(context, *c); });

    auto* apply = patch->add_subcommand("apply", "Write ROM with PATCH applied to OUT; the ROM is only read");
    auto a = std::make_shared<ApplyOptions>();
    apply->add_option("ROM", a->rom, "the ROM the patch was made for (only read)")->required();
    apply
        ->add_option("PATCH", a->patch,
                     QStringLiteral("an %1 patch, recognised by its content").arg(Names("or")).toStdString())
        ->required();
    apply
        ->add_option("-o,--output", a->output,
                     "the file to write: all of the result or nothing (missing folders on the way are made)")
        ->required();
    apply->add_flag("--force", a->force, "replace an existing OUT");
    apply->callback([&context, a] { Apply(context, *a); });

    auto* info =
        patch->add_subcommand("info", "Show a patch's format, records or actions, sizes, checksums and the "
                                      "levels and cells it touches; with ROM, whether it fits (exit 1 if not)");
    auto patchFile = std::make_shared<std::string>();
    auto rom = std::make_shared<std::string>();
    info->add_option("PATCH", *patchFile, QStringLiteral("an %1 patch").arg(Names("or")).toStdString())->required();
    // Optional: an empty string is how Info learns that no ROM was given.
    info->add_option("ROM", *rom, "a ROM to check the patch against (only read)");
    info->callback([&context, patchFile, rom] { Info(context, *patchFile, *rom); });
}

} // namespace zunk::cli

/*
 * Carries one run of the program from its arguments to its exit code. The commands are registered
 * on a CLI11 application, and parsing it also runs the chosen command through its callback, so
 * wrong arguments and a command's own failures arrive at the same row of handlers. Each handler
 * turns its exception into an exit code, usually after a message. When nothing was thrown,
 * standard output is flushed and checked before the context's exit code is returned.
 */
#include "cli/CommandLine.h"

#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CommandFailure.h"
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "files/Interruptions.h"
#include "files/PathSyntax.h"
#include "files/StreamAliases.h"

#ifndef ZUNK_VERSION
#define ZUNK_VERSION "unknown"
#endif

namespace zunk::cli {

namespace {

// "info, export and diff": the commands as they were added.
std::string CommandNames(const CLI::App& app)
{
    // Given an empty filter, CLI11 returns all registered subcommands in the order of definition;
    // without an argument, as HelpFor calls it, it returns only those parsed.
    const std::vector<const CLI::App*> commands = app.get_subcommands({});
    std::string names;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0)
            names += i + 1 == commands.size() ? " and " : ", ";
        names += commands[i]->get_name();
    }
    return names;
}

// "zunk-cli render --help" after an error in render's arguments: the help of the innermost
// command given, which is where its options are told.
QString HelpFor(const CLI::App& app)
{
    QString words = QStringLiteral("zunk-cli");
    // Each round goes one command deeper and stops where none was given below. An error before any
    // command was recognised therefore yields "zunk-cli --help".
    for (const CLI::App* at = &app;;) {
        const std::vector<CLI::App*> given = at->get_subcommands();
        if (given.empty())
            break;
        at = given.back();
        words += QLatin1Char(' ') + QString::fromStdString(at->get_name());
    }
    return words + QStringLiteral(" --help");
}

} // namespace

int RunCommandLine(int argc, const char* const* givenArgv, CommandContext& context)
{
    // The system's own way of asking for help ("/?" on Windows) is --help, wherever it is.
    std::vector<const char*> arguments(givenArgv, givenArgv + argc);
    // Only the pointers in the local copy are replaced; the caller's array stays as it was.
    for (const char*& argument : arguments)
        if (IsSystemHelpSwitch(argument))
            argument = "--help";
    const char* const* argv = arguments.data();
    CLI::App app(std::string(), "zunk-cli");
    app.set_version_flag("--version", "zunk-cli " ZUNK_VERSION);
    // Exactly one command is required, so a call without one ends as a ParseError below.
    app.require_subcommand(1);
    AddAllCommands(app, context);
    // Must come after AddAllCommands, because CommandNames reads the names from the registered
    // commands.
    app.description("Reads and writes the levels of a ROM file without a window: " + CommandNames(app)
                    + ". Level lists are 5, 1-16, 3,7,9-12 or all (1 to 112).");
    // After the commands, which would otherwise inherit it.
    app.footer(
        "Results go to standard output, messages to standard error. Exit status: 0 success (diff: the files "
        "are equal), 1 diff found differences, 2 trouble. Output paths: -o - is standard output and - as an input "
        "file standard input; a PATH that is a folder, "
        + std::string(FolderPathEnding())
        + ", or (for one level) lacks the format's extension is a folder for level-NNN files, otherwise the one "
          "output file; missing folders on the way are made. 'zunk-cli COMMAND --help' tells more of each command.");
    // An unknown first word is caught before parsing so that it gets a message of its own. An
    // empty first argument counts as a word too, since its first character is the terminator and
    // not a hyphen.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const CLI::App* command : app.get_subcommands({}))
            known = known || command->get_name() == argv[1];
        if (!known) {
            PrintMessage(
                context.err,
                QStringLiteral("'%1' is not a command (see zunk-cli --help)").arg(QString::fromLocal8Bit(argv[1])));
            return static_cast<int>(ExitCode::Trouble);
        }
    }
    // The order of the handlers matters: CLI11's help and version requests are themselves
    // ParseErrors, and std::bad_alloc is a std::exception, so the general type has to follow the
    // special ones.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::ParseError& e) {
        PrintMessage(context.err, QString::fromStdString(e.what()) + QStringLiteral(" (see %1)").arg(HelpFor(app)));
        return static_cast<int>(ExitCode::Trouble);
    } catch (const StandardErrorIsAFile&) {
        return static_cast<int>(ExitCode::Trouble);
    } catch (const FormatError& failure) {
        // A command's own failure or a format's, said once here.
        PrintError(context.err, failure);
        return static_cast<int>(ExitCode::Trouble);
    } catch (const FileFailure& failure) {
        PrintError(context.err, FormatError(failure.File(), failure.Message()));
        return static_cast<int>(ExitCode::Trouble);
    } catch (const Interrupted& interrupted) {
        PrintError(context.err, FormatError(interrupted.Error().File(), interrupted.Error().Message()));
        // The signal is passed on in the context as well as in the exit code, since the caller
        // needs the signal itself to end the process by it.
        context.interruption = interrupted.Signal();
        return InterruptedExitCode(interrupted.Signal());
    } catch (const std::bad_alloc&) {
        PrintMessage(context.err, QStringLiteral("not enough memory"));
        return static_cast<int>(ExitCode::Trouble);
    } catch (const std::exception& e) {
        PrintMessage(context.err, QString::fromLocal8Bit(e.what()));
        return static_cast<int>(ExitCode::Trouble);
    }
    // Buffered output may fail only when it is flushed, so the flush comes before the test. A
    // failed stream outranks the command's own result: even a diff that found differences then
    // returns Trouble.
    context.out.flush();
    if (!context.out) {
        // The files stay as written: the user must not take the missing report for "nothing happened".
        PrintMessage(context.err,
                     context.written.isEmpty()
                         ? QStringLiteral("standard output could not be written")
                         : QStringLiteral("standard output could not be written; %1").arg(context.written));
        return static_cast<int>(ExitCode::Trouble);
    }
    return static_cast<int>(context.exitCode);
}

} // namespace zunk::cli

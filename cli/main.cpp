// zunk-cli: the levels of a ROM without the editor's window.
#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/CommandFailure.h"
#include "cli/Commands.h"
#include "cli/Messages.h"

int main(int argc, char** argv)
{
    using namespace zunk::cli;
    CommandContext context{std::cout, std::cerr};
    CLI::App app("Reads and writes the levels of a ROM file without a window: info, export, import, "
                 "render and diff. Level lists are 5, 1-16, 3,7,9-12 or all (1 to 112).",
                 "zunk-cli");
    app.set_version_flag("--version", "zunk-cli " ZUNK_VERSION);
    app.require_subcommand(1);
    AddAllCommands(app, context);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::ParseError& e) {
        PrintMessage(context.err, QString::fromStdString(e.what()) + QStringLiteral(" (see zunk-cli --help)"));
        return static_cast<int>(ExitCode::Trouble);
    } catch (const CommandFailure& failure) {
        PrintError(context.err, failure.Error());
        return static_cast<int>(ExitCode::Trouble);
    } catch (const std::exception& e) {
        PrintMessage(context.err, QString::fromLocal8Bit(e.what()));
        return static_cast<int>(ExitCode::Trouble);
    }
    context.out.flush();
    if (!context.out)
        PrintMessage(context.err, QStringLiteral("standard output could not be written"));
    return static_cast<int>(!context.out ? ExitCode::Trouble : context.exitCode);
}

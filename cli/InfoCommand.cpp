#include "cli/Commands.h"

#include "cli/CommandFailure.h"

namespace zunk::cli {

void AddInfoCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("info", "Show the ROM's size, iNES header, CRC32 checksums and level count");
    auto rom = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    command->add_option("ROM", *rom, "the ROM file")->required();
    command->add_flag("--json", *json, "print the same as one JSON object");
    command->callback([&context, rom, json] {
        (void)context;
        throw CommandFailure(QString(), QStringLiteral("info is not built yet"));
    });
}

} // namespace zunk::cli

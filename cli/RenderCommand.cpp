#include "cli/Commands.h"

#include <memory>

#include <QFileInfo>

#include "cli/Arguments.h"
#include "cli/CommandFailure.h"
#include "cli/RomImage.h"
#include "files/CommandInputs.h"
#include "files/OutputFiles.h"
#include "files/PathSyntax.h"
#include "files/StreamAliases.h"
#include "formats/picture/AtlasRows.h"
#include "formats/picture/LevelAtlas.h"
#include "formats/picture/PalettePng.h"
#include "formats/picture/PngFormat.h"
#include "level/CellSize.h"

namespace zunk::cli {

namespace {

// A picture larger than this is refused before it is made: zunk-cli writes it a row at a time,
// but whoever opens it holds it at four bytes a pixel, 512 MiB.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;
// PNG keeps each side within 2^31; well below it, and far beyond any screen.
constexpr std::int64_t kMaxSide = 65535;

struct RenderRequest {
    std::string rom;
    std::string levels = "all";
    std::string output;
    int columns = 8;
    std::string scale = "1";
    bool grid = false;
    std::string look;
    bool symbols = false;
    bool force = false;
};

// --scale: a whole number enlarges the picture; 1/2 and 1/4 draw the cells alone at 8 or 4
// pixels (0.5, 0.25 say the same), leaving the numbers and gaps as they are so that a thumbnail's
// labels stay readable. The cell side of each: 0 for anything else.
struct Scale {
    int factor = 0;
    int cellSide = 0;
};

Scale ParseScale(const std::string& text)
{
    if (text == "1/2" || text == "0.5")
        return {1, 8};
    if (text == "1/4" || text == "0.25")
        return {1, 4};
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const int factor = std::stoi(text);
    return factor >= 1 && factor <= 16 ? Scale{factor, kCellSize} : Scale{};
}

void Run(CommandContext& context, const RenderRequest& request)
{
    const std::vector<int> numbers = LevelsArgument(request.levels);
    const Scale scale = ParseScale(request.scale);
    const LevelAtlas atlas(static_cast<int>(numbers.size()), request.columns, scale.factor, scale.cellSide,
                           request.grid);
    if (atlas.Width() > kMaxSide || atlas.Height() > kMaxSide || atlas.Width() * atlas.Height() > kMaxPixels)
        throw CommandFailure(QStringLiteral("--scale"),
                             QStringLiteral("the picture would be %1 x %2 pixels, more than zunk-cli draws "
                                            "(%3 pixels); choose fewer levels or a smaller scale")
                                 .arg(atlas.Width())
                                 .arg(atlas.Height())
                                 .arg(kMaxPixels));
    const QString output = PathArgument(request.output);
    const QString romPath = PathArgument(request.rom);
    CommandInputs inputs;
    inputs.AddPath(romPath, romPath);
    RefuseStandardStreamsAmong(inputs);
    const bool toFile = output != QLatin1String("-");
    // Said before the drawing, which takes the most time; the writing checks again.
    if (toFile) {
        // The picture is one file, so a PATH is its name whatever it ends in; only a folder is refused.
        if (EndsInPathSeparator(output) || QFileInfo(output).isDir())
            throw CommandFailure(output, QStringLiteral("is a folder; -o names the picture file (atlas.png, for "
                                                        "example); nothing was written"));
        OutputFiles::ForFile(output, QByteArray()).Check(request.force, inputs);
    }

    std::vector<Level> levels;
    {
        RomImage rom(romPath, romPath, RomFileAccess::ReadOnly);
        inputs.Add(rom.Identity(), romPath, FilePlace{romPath});
        for (int number : numbers)
            rom.RequireLevel(number);
        for (int number : numbers)
            levels.push_back(rom.ReadLevel(number));
    }
    const TileLook look = LookArgument(request.look, request.symbols);
    const auto encoded = [&](const auto& encode) {
        try {
            return encode();
        } catch (const FormatError& failure) {
            throw CommandFailure(
                output,
                QStringLiteral("the picture could not be encoded: %1; nothing was written").arg(failure.Message()));
        }
    };
    QByteArray bytes;
    // Made a row at a time and compressed as it is made, so the picture is never held whole;
    // only one of more colours than a palette holds is drawn whole first.
    const AtlasRows rows(atlas, levels, look);
    if (rows.Fits()) {
        bytes = encoded([&] { return PalettePng::Encode(rows); });
    } else {
        const Pixels picture = atlas.Draw(levels, look);
        if (picture.IsNull())
            throw CommandFailure(
                output, QStringLiteral("not enough memory for a picture of %1 x %2 pixels; nothing was written")
                            .arg(atlas.Width())
                            .arg(atlas.Height()));
        bytes = encoded([&] { return PngFormat::EncodeFewColours(picture); });
    }

    if (output == QLatin1String("-")) {
        context.out.write(bytes.constData(), bytes.size());
        return;
    }
    OutputFiles::ForFile(output, bytes).WriteAll(request.force, inputs);
}

} // namespace

void AddRenderCommand(CLI::App& app, CommandContext& context)
{
    auto* command =
        app.add_subcommand("render", "Draw levels of the ROM side by side in one PNG picture, each under its number");
    auto request = std::make_shared<RenderRequest>();
    command->add_option("ROM", request->rom, "the ROM file (only read)")->required();
    command->add_option("LEVELS", request->levels, "the levels: 5, 1-16, 3,7,9-12 or all (the default)");
    command
        ->add_option(
            "-o,--output", request->output,
            "the PNG file to write, whatever its name ends in (missing folders on the way are made); - writes it "
            "to standard output")
        ->required();
    command->add_option("--columns", request->columns, "levels per row (default 8)")->check(CLI::Range(1, 112));
    command
        ->add_option("--scale", request->scale,
                     "enlarge every pixel to N x N (1 to 16), with hard edges (default 1); or 1/2 or 1/4 for "
                     "thumbnails: cells of 8 or 4 pixels, each the mean of the pixels it stands for")
        ->type_name("N|1/2|1/4")
        ->check(CLI::Validator(
            [](std::string& text) {
                return ParseScale(text).factor > 0 ? std::string()
                                                   : "'" + text + "' is no scale: give 1 to 16, 1/2 or 1/4";
            },
            "N|1/2|1/4"));
    command->add_flag("--grid", request->grid,
                      "draw a white line, one pixel wide, between the cells of every level (for print-outs)");
    command
        ->add_option("--look", request->look,
                     "how the cells are drawn: plain (block or empty, the default), symbols (a symbol per code, as "
                     "the editor's symbol look) or codes (the symbol with the code's hexadecimal digit in a "
                     "corner, so all 16 codes differ)")
        ->type_name("{plain,symbols,codes}");
    command->add_flag("--symbols", request->symbols, "the same as --look symbols");
    command->add_flag("--force", request->force, "replace the file if it exists (otherwise nothing is written)");
    command->footer("Each level is 448 x 384 pixels, as the editor shows it. Examples:\n"
                    "  zunk-cli render game.nes -o atlas.png\n"
                    "  zunk-cli render game.nes 1-16 --look codes --columns 4 --scale 2 -o first16.png\n"
                    "  zunk-cli render game.nes --scale 1/4 --columns 16 -o thumbnails.png\n"
                    "  zunk-cli render game.nes 5 --scale 2 --grid -o level5-print.png");
    command->callback([&context, request] { Run(context, *request); });
}

} // namespace zunk::cli

#include "formats/FormatRegistry.h"

#include "formats/BinFormat.h"
#include "formats/TextFormat.h"
#include "formats/picture/PngFormat.h"
#include "formats/tiled/TmjFormat.h"
#include "formats/tiled/TmxFormat.h"

namespace zunk {

namespace {

FormatRegistry MakeBuiltInFormats()
{
    FormatRegistry registry;
    // One line per format; the order is the order --help lists them in.
    registry.Add(std::make_unique<TextFormat>());
    registry.Add(std::make_unique<BinFormat>());
    registry.Add(std::make_unique<PngFormat>());
    registry.Add(std::make_unique<TmxFormat>());
    registry.Add(std::make_unique<TmjFormat>());
    return registry;
}

} // namespace

const FormatRegistry& BuiltInFormats()
{
    static const FormatRegistry registry = MakeBuiltInFormats();
    return registry;
}

} // namespace zunk

#include "resources/TileLooks.h"

#include "resources/ResourcePaths.h"

namespace zunk {

const char* TileImagePath(int code, TileLook look)
{
    if (code < 0 || code >= kTileCodeCount)
        return nullptr;
    if (look == TileLook::Symbols)
        return kSymbolImages[static_cast<std::size_t>(code)];
    return IsPlainBlock(code) ? kBlockImage : kEmptyImage;
}

} // namespace zunk

/*
 * Turns a 1-based image number into its path: 1 gives symbol01.xpm, 16 gives symbol16.xpm.
 */
#include "resources/ResourcePaths.h"

namespace zunk {

QString SymbolImagePath(int listIndex)
{
    if (listIndex < 1 || listIndex > static_cast<int>(kSymbolImages.size())) {
        return {};
    }
    return QString::fromLatin1(kSymbolImages[static_cast<std::size_t>(listIndex - 1)]);
}

} // namespace zunk

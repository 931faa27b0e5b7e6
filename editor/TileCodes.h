#pragma once

// The tile code table lives with the images in resources/, shared with zunk-cli.
#include "resources/TileLooks.h"

namespace zunk {

// The tooltip of each palette entry is the meaning of its code.
inline constexpr const auto& kTileToolTips = kTileMeanings;

} // namespace zunk

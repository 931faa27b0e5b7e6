/*
 * Normalises a list of byte ranges by sorting it and folding it in one pass.
 */
#include "formats/ByteRange.h"

#include <algorithm>

namespace zunk {

std::vector<ByteRange> MergeRanges(std::vector<ByteRange> ranges)
{
    std::erase_if(ranges, [](const ByteRange& r) { return r.length == 0; });
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> merged;
    for (const ByteRange& r : ranges) {
        // Touching ranges join too: {0, 4} and {4, 2} become {0, 6}. The max keeps a range nested
        // in the previous one from shortening it.
        if (!merged.empty() && r.offset <= merged.back().End())
            merged.back().length = std::max(merged.back().End(), r.End()) - merged.back().offset;
        else
            merged.push_back(r);
    }
    return merged;
}

} // namespace zunk

#pragma once

#include <vector>

#include "formats/FormatError.h"

namespace zunk::cli {

// The files in the way of a command's writing, told together rather than one per attempt: each
// on its own line in the order of their names (the first 100), then a line that counts them.
class FilesInTheWay {
public:
    static constexpr std::size_t kListed = 100;

    // `countedEvenAlone`: a refusal whose message leaves the outcome to the count, told after it
    // even when it is the only one.
    void Add(FormatError refusal, bool countedEvenAlone = false);
    // Throws CommandFailure when any was added.
    void ThrowIfAny() const;

private:
    std::vector<FormatError> m_refusals;
    bool m_countedEvenAlone = false; // of the first
};

} // namespace zunk::cli

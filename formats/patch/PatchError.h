#pragma once

#include <stdexcept>
#include <string>

namespace zunk {

// A patch or a patching input that cannot be used, with a message that says what is wrong in the
// user's terms (and at which byte of the patch, when that helps). Nothing has been written when
// one is thrown: the codecs build their results in memory.
class PatchError : public std::runtime_error {
public:
    explicit PatchError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace zunk

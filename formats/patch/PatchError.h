#pragma once

#include <string>

#include "formats/FormatError.h"

namespace zunk {

// A patch or a patching input that cannot be used, with a message that says what is wrong in the
// user's terms (and at which byte of the patch, when that helps). It has no place: the command
// that read the patch knows its name. Nothing has been written when one is thrown: the codecs
// build their results in memory.
class PatchError : public FormatError {
public:
    explicit PatchError(const std::string& message) : FormatError(QString(), QString::fromStdString(message)) {}
};

} // namespace zunk

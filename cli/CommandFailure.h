#pragma once

#include <utility>

#include "formats/FormatError.h"

namespace zunk::cli {

// Thrown by a command that cannot go on: main prints it as "zunk-cli: place: message" and exits
// with ExitCode::Trouble, as it does for a FormatError a format throws, which needs no wrapping.
// Commands check every input before they write anything, so a failure thrown before the writing
// starts leaves every file as it was.
class CommandFailure : public FormatError {
public:
    explicit CommandFailure(FormatError error) : FormatError(std::move(error)) {}
    CommandFailure(const QString& place, const QString& message) : FormatError(place, message) {}

    const FormatError& Error() const { return *this; }
};

} // namespace zunk::cli

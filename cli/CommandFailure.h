#pragma once

#include <exception>

#include "formats/FormatError.h"

namespace zunk::cli {

// Thrown by a command that cannot go on: main prints it as "zunk-cli: place: message" and exits
// with ExitCode::Trouble. Commands check every input before they write anything, so a failure
// thrown before the writing starts leaves every file as it was.
class CommandFailure : public std::exception {
public:
    explicit CommandFailure(FormatError error) : m_error(std::move(error)) {}
    CommandFailure(const QString& place, const QString& message) : m_error(place, message) {}

    const FormatError& Error() const { return m_error; }
    const char* what() const noexcept override { return "zunk-cli command failure"; }

private:
    FormatError m_error;
};

} // namespace zunk::cli

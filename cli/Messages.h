#pragma once

#include <ostream>
#include <string_view>

#include <QString>

#include "formats/FormatError.h"

namespace zunk::cli {

// Messages on standard error start with the program's name, then the place when there is one:
// "zunk-cli: level-005.txt:7:12: 'G' is not a hexadecimal digit". The whole message is escaped
// as FormatError::Escaped does, so no name or argument in it reaches the terminal raw; names in
// reports on standard output go through FormatError::Escaped too, one by one.
// An error's further faults follow it, one a line.
void PrintError(std::ostream& err, const FormatError& error);
void PrintMessage(std::ostream& err, const QString& message);

// Text for a stream in UTF-8.
void Print(std::ostream& out, const QString& text);

} // namespace zunk::cli

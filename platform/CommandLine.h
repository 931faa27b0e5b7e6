#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace zunk {

// Splits a command line into the program and its arguments, without a shell. A program in
// double quotes ends at the closing quote. An unquoted absolute path may hold blanks, as the
// registry's paths do ("C:\Program Files\..."): as Windows itself does, the program is the
// shortest run of words up to a blank that names a file (isFile decides). Otherwise words
// split at blanks, double quotes grouping. Empty for a blank command.
QStringList SplitCommandLine(const QString& commandLine, const std::function<bool(const QString&)>& isFile);

} // namespace zunk

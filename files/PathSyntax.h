#pragma once

#include <string_view>

#include <QString>

namespace zunk {

// How zunk-cli takes the paths it writes apart and puts them together, in the system's own
// syntax: here only '/' separates and a backslash is a character of a name; on Windows '/' and
// '\' both separate, "C:" starts a path on a drive ("C:x" in that drive's current folder), "\x"
// is at the root of the current drive and "\\server\share\" is a root too. A path is never
// cleaned: "x/../y" stays as written, for the system to resolve.

// Whether c separates two parts of a path.
bool IsPathSeparator(QChar c);

// Whether path ends in a separator, so that it can only name a folder.
bool EndsInPathSeparator(const QString& path);

// How long the root at the start of path is: 0 for a relative path, 1 for "/" (also "\" on
// Windows), and on Windows 2 for "C:", 3 for "C:\" or the whole of "\\server\share\".
qsizetype PathRootLength(const QString& path);

// Where the last part of path starts: after its last separator, or on Windows after a drive's
// "C:" (0 when path is only one part). "a/b" and "a/b/" thus split into "a/" and "b" or "".
qsizetype LastPartStart(const QString& path);

// The folder the last part of path is in, as the system is to open it: "." when path is one part,
// the root as a whole root ("/", "C:\"), and on Windows "C:." for the current folder of a drive.
QString FolderOfLastPart(const QString& path);

// name in folder, the separator kept as written: a folder that ends in a separator (or is a
// drive's "C:") takes the name as it is, another one gets a separator first ('/', or on
// Windows the last separator the folder itself was written with).
QString JoinPath(const QString& folder, const QString& name);

// The folder as a message names it: without a separator at its end, unless that is its root.
QString WithoutTrailingSeparator(const QString& folder);

// Whether the system takes name (a path's last part) for a device wherever it is: never here;
// on Windows CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, with or without an
// extension ("nul.txt"), and CONIN$ and CONOUT$.
bool NamesDevice(const QString& name);

// What --help says after "a PATH that ..." for a path that names a folder by its end.
const char* FolderPathEnding();

// Whether a command-line argument asks for help in the system's own way ("/?" on Windows), as
// --help does; never here, where "/?" is a path.
bool IsSystemHelpSwitch(std::string_view argument);

} // namespace zunk

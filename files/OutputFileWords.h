#pragma once

#include <cstddef>

#include <QString>
#include <QStringList>

#include "files/CommandInputs.h"
#include "files/Interruptions.h"

// What both halves of OutputFiles say: each refusal and outcome is written once.
namespace zunk::outputs {

inline const QString kNothingWritten = QStringLiteral("; nothing was written");

// A name taken, and no --force.
QString Refusal();

// The signal noted, taken up: its message says what became of the files.
Interrupted InterruptedAt(const QString& place, const QString& outcome);

// The files an interruption could not take back, in the order they were written: those that
// replaced a file the file system could not keep, and those that failed, each with why.
struct Stayed {
    QStringList replaced;
    QStringList failed;
};

// What became of the `written` files already given their names: all taken back, or which stay.
QString TakenBack(std::size_t written, const Stayed& stayed);

// A file no one may write (no write permission bit; on Windows, the read-only attribute) was made
// so on purpose, and replacing it could not be taken back: it stays, --force or not.
QString ReadOnlyRefusal();

// An output's name that is no plain file name ("", ".", "..", or with a separator).
QString NamesAFolder();

// A path whose folder is a file, or passes through one.
QString NotAFolder();

// What a folder where an output file is to go is told.
QString FolderRefusal();

// What a device named as an output is told, as a file of /dev or a Windows device name.
QString DeviceRefusal();

// Even with --force: no flag makes the command write over what it reads.
QString SameFile(const CommandInputs::Match& match);

// A failure's message, with how many of the files had been written before it (none: as it was).
QString AfterWritten(const QString& message, std::size_t written, std::size_t total);

// Whether name is one part of a path, neither "." nor "..".
bool IsPlainName(const QString& name);

} // namespace zunk::outputs

#pragma once

#include <exception>

#include <QStringList>

#include "files/CommandInputs.h"

namespace zunk {

// Thrown when standard error is one of the command's files: any message would be written into
// that very file, so the run ends with exit status 2 and writes nothing at all.
class StandardErrorIsAFile : public std::exception {
public:
    const char* what() const noexcept override { return "standard error is one of the command's files"; }
};

// Refuses a run whose standard output or error is one of the files it reads or changes in place
// (`paths`; "-" is standard input and left out), by the rule outputs follow (see FileLook): the
// report or a message would be written into it. Only a regular file can be one: a terminal, a
// pipe or the null device is none. Throws FileFailure for standard output and
// StandardErrorIsAFile for standard error, before anything is written.
void RefuseStandardStreamsAmong(const QStringList& paths);
// The same for files already identified.
void RefuseStandardStreamsAmong(const CommandInputs& files);

// Refuses to replace a file (`look`, read again at `place`) that is standard output or error:
// what the command then writes to the stream would go into a file it replaced (and with
// standard error, its message into the file it says it left alone). Throws FileFailure naming
// `shown`, or StandardErrorIsAFile.
void RefuseStandardStreamAt(const FileLook& look, const FilePlace& place, const QString& shown);

} // namespace zunk

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "files/FileIdentity.h"

namespace zunk {

// What a name that is to be read names, when that is no regular file (links followed, as an open
// follows them).
enum class NotRegular {
    No, // a regular file, or nothing that could be looked at (the open then says why)
    Folder,
    Fifo,
    Device,
    Socket,
    Other,
};

// "is a FIFO, not a regular file", "is a folder, not a file" and the like, to follow a file's name;
// empty for NotRegular::No.
std::string NotRegularText(NotRegular kind);

enum class InputAccess {
    Read,
    ReadWrite,
};

// An input opened only when it is a regular file, with nothing else ever opened: the name is
// looked at first (stat), so that a FIFO, a device or a socket is refused unopened, as opening one
// may wait forever for a writer or act (a tape rewinds, a serial line hangs up, a watchdog starts).
// The regular file is then opened without waiting and without becoming a controlling terminal,
// not inherited by programs started later, and checked to be the very file the name showed (a
// name replaced in between is refused too); it is left blocking, as files are.
struct RegularInput {
    int descriptor = -1; // a C library descriptor, open when nothing below is set; the caller closes it
    // What keeps the name from being opened; for standard input, which is open whatever it is but a
    // folder, what it is.
    NotRegular refused = NotRegular::No;
    int error = 0;         // errno of a look or an open that failed
    bool replaced = false; // the name named another file by the time it was opened
    FileIdentity identity; // of an open file, where the system gives one
    bool identified = false;
    std::uint64_t size = 0; // of a regular file

    bool Opened() const { return descriptor >= 0; }
    // Why it is not open, as words to follow the file's name ("is a FIFO, not a regular file",
    // "No such file or directory"); empty when it is open.
    std::string Reason() const;
};

RegularInput OpenRegularInput(const std::filesystem::path& path, InputAccess access);
// A descriptor of its own for standard input, whatever it is (a pipe, a terminal, a file) but a
// folder, read as bytes; it is the caller's to close.
RegularInput OpenStandardInput();
// Reads up to `size` bytes from a descriptor (a signal does not cut it short): how many came, 0 at
// the end, or -1 with errno set.
long long ReadDescriptor(int descriptor, char* buffer, std::size_t size);
// Closes a descriptor OpenRegularInput gave, for a caller that could not hand it on.
void CloseDescriptor(int descriptor);

// What path names, looked at without opening it.
NotRegular NotRegularAt(const std::filesystem::path& path);

} // namespace zunk

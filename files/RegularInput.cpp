/*
 * Puts a refused or failed input into words that follow the file's name; the first cause that
 * holds, in the order Reason asks, decides the text.
 */
#include "files/RegularInput.h"

#include <system_error>

namespace zunk {

std::string NotRegularText(NotRegular kind)
{
    switch (kind) {
    case NotRegular::No:
        return {};
    case NotRegular::Folder:
        return "is a folder, not a file";
    case NotRegular::Fifo:
        return "is a FIFO, not a regular file";
    case NotRegular::Device:
        return "is a device, not a regular file";
    case NotRegular::Socket:
        return "is a socket, not a regular file";
    case NotRegular::Other:
        break;
    }
    return "is not a regular file";
}

std::string RegularInput::Reason() const
{
    // Asked first, because standard input from a pipe is open and yet has refused set.
    if (Opened())
        return {};
    if (refused != NotRegular::No)
        return NotRegularText(refused);
    if (replaced)
        return "was replaced by another file while it was opened";
    return std::system_category().message(error);
}

} // namespace zunk

#include "files/RegularInput.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "files/WindowsFileIdentity.h"

namespace zunk {

namespace {

NotRegular KindOf(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    switch (type) {
    case file_type::directory:
        return NotRegular::Folder;
    case file_type::fifo:
        return NotRegular::Fifo;
    case file_type::character:
    case file_type::block:
        return NotRegular::Device;
    case file_type::socket:
        return NotRegular::Socket;
    case file_type::regular:
    case file_type::none:
    case file_type::not_found:
        return NotRegular::No;
    default:
        return NotRegular::Other;
    }
}

// Fills info where the descriptor is one of a file on a disk (a console, a pipe or a device is not).
bool DiskFileInformation(int fd, BY_HANDLE_FILE_INFORMATION& info)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info);
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& info)
{
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void Keep(RegularInput& input, int fd, const BY_HANDLE_FILE_INFORMATION& info)
{
    input.descriptor = fd;
    input.identity = IdentityOf(info);
    input.identified = true;
    input.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

} // namespace

NotRegular NotRegularAt(const std::filesystem::path& path)
{
    std::error_code error;
    return KindOf(std::filesystem::status(path, error).type());
}

// The same steps with what Windows offers: its names hold no FIFO, and a device (NUL, CON, COM1)
// is told apart by the open handle's type; the file's index is what tells one file from another.
RegularInput OpenRegularInput(const std::filesystem::path& path, InputAccess access)
{
    RegularInput input;
    if (input.refused = NotRegularAt(path); input.refused != NotRegular::No)
        return input;
    const int mode = (access == InputAccess::Read ? _O_RDONLY : _O_RDWR) | _O_BINARY | _O_NOINHERIT;
    const int fd = ::_wopen(path.c_str(), mode);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!DiskFileInformation(fd, info) || IsFolder(info)) {
        input.refused = NotRegular::Other;
        ::_close(fd);
        return input;
    }
    Keep(input, fd, info);
    return input;
}

// A file's identity and size only where the handle is one of a disk (a console or a pipe has none).
RegularInput OpenStandardInput()
{
    RegularInput input;
    const int fd = ::_dup(0);
    if (fd < 0) {
        input.error = errno;
        return input;
    }
    (void)::_setmode(fd, _O_BINARY);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!DiskFileInformation(fd, info)) {
        input.refused = NotRegular::Other;
        input.descriptor = fd;
        return input;
    }
    if (IsFolder(info)) {
        input.refused = NotRegular::Folder;
        ::_close(fd);
        return input;
    }
    Keep(input, fd, info);
    return input;
}

long long ReadDescriptor(int descriptor, char* buffer, std::size_t size)
{
    return ::_read(descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

void CloseDescriptor(int descriptor)
{
    ::_close(descriptor);
}

} // namespace zunk

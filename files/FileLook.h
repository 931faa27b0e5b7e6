#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <QString>

#include "files/FileIdentity.h"

namespace zunk {

// What the file system shows of one file: the identity it gives, and what else tells files apart.
//
// The identity alone does not always tie two names of one file together: a case-insensitive file
// system through FUSE (exFAT, FAT) numbers "game.nes" and "GAME.NES" apart, and a bindfs view or an
// overlay shows a file under another device than the folder it comes from. Such views show
// the one file underneath under each name, so its size and modification time agree between
// them to the last digit the system keeps. Two names are therefore taken as one file when
// the identity matches, or when both are regular files of the same size and modification time
// whose bytes are all the same: then nothing anyone can read tells them apart. The permission
// bits and the owner are left out on purpose, as a view may map them. A false refusal (a copy kept
// with its time, byte for byte) costs a message; a false acceptance would cost the file.
struct FileLook {
    FileIdentity identity;
    bool regular = false;
    std::uint64_t size = 0;
    // The modification time in the finest unit the system keeps (nanoseconds; 100 ns on Windows).
    std::int64_t modified = 0;
};

// Whether two regular files show the same size and modification time: only their bytes can
// then tell them apart. Never for empty files: one holds nothing that writing over it could
// lose, and any two made in the same tick of the clock would look alike.
inline bool LookAlike(const FileLook& a, const FileLook& b)
{
    return a.regular && b.regular && a.size > 0 && a.size == b.size && a.modified == b.modified;
}

// The file path names now, links followed as a read follows them; none when it names none.
// Looked at without opening it where the system allows.
std::optional<FileLook> LookAtPath(const QString& path);

// The file of standard input, output or error (0, 1, 2); none when the stream is closed.
std::optional<FileLook> LookAtStandardStream(int stream);

// Where the bytes of a look-alike are read again: a path (the last part a link not followed
// unless `followLink`), or a standard stream (`stream` 0, 1 or 2).
struct FilePlace {
    QString path;
    bool followLink = true;
    int stream = -1;
};

// Whether two look-alike files hold the same bytes, each opened again without blocking, checked
// to be still the file looked at, and compared a block at a time. True also when either cannot
// be read again as that file: nothing then tells them apart.
bool SameBytes(const FilePlace& a, const FileLook& aLook, const FilePlace& b, const FileLook& bLook);

// The comparison both halves make once each file is open again: `read(which, buffer, size)` gives
// the next block of file 0 or 1, its length (0 at the end), or -1 when it cannot be read, which
// counts as the same bytes.
template <typename ReadNext>
bool SameBlocks(ReadNext read)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::vector<char> x(kBlock);
    std::vector<char> y(kBlock);
    for (;;) {
        const long long n = read(0, x.data(), kBlock);
        const long long m = read(1, y.data(), kBlock);
        if (n < 0 || m < 0)
            return true;
        if (n != m || std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

} // namespace zunk

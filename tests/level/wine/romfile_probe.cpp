// A Windows program, built with mingw-w64 and run under Wine by run_romfile_probe.sh: it opens,
// loads and saves synthetic ROM files through the level store's public procedures, so that the
// Win32 file handle behind them meets a real Windows file system, and prints one line per case.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <windows.h>

#include "level/RomFile.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"
#include "level/mdl_init.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A typical image: 16-byte header, 128 KiB of program data, 64 KiB of character data.
constexpr std::size_t kRomSize = 16 + 131072 + 65536;

// Main binds this variable to the store once, so setting it picks the level that the next
// LoadLevel or SaveLevel works on. Levels count from 1; main puts it back to 0 after each case.
std::int16_t g_curLevel = 0;

// Seeded-random bytes behind an iNES-like header; the same seed always gives the same bytes.
Bytes MakeRom(std::size_t size, std::uint32_t seed)
{
    // The raw output of std::mt19937 is fixed by the C++ standard for a given seed, so a failing
    // offset can be reproduced with any compiler.
    Bytes bytes(size);
    std::mt19937 rng(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng() & 0xFF);
    // The two 8s are the iNES bank counts: 8 * 16384 = 131072 bytes of program data and 8 * 8192 =
    // 65536 of character data, the sizes behind kRomSize. The header bytes after them stay random.
    const std::uint8_t header[] = {'N', 'E', 'S', 0x1A, 8, 8};
    for (std::size_t i = 0; i < sizeof header && i < size; ++i)
        bytes[i] = header[i];
    return bytes;
}

// The fixture files are written and read back with plain Win32 calls, not through the store.
bool WriteWhole(const fs::path& path, const Bytes& bytes)
{
    // CREATE_ALWAYS empties a file left under the same name, and share mode 0 makes the call fail
    // while another handle is open on it, so fixtures are written before the store opens them.
    const HANDLE h =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    // WriteFile takes a 32-bit length, enough for these images. The count is checked too, so a
    // short write is reported as a failure.
    const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    ::CloseHandle(h);
    return ok;
}

// Returns an empty vector on a failure as well as for an empty file. Callers notice a failure
// because DiffOutside then reports length 0 instead of the expected one.
Bytes ReadWhole(const fs::path& path)
{
    // Sharing both reading and writing lets this open succeed beside a handle that already has
    // write access to the file.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    LARGE_INTEGER size{};
    Bytes bytes;
    if (::GetFileSizeEx(h, &size)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD n = 0;
        if (!::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n != bytes.size())
            bytes.clear();
    }
    ::CloseHandle(h);
    return bytes;
}

// Finds folders as well as files, and asks the system directly instead of relying on what the
// store says.
bool Exists(const fs::path& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A new folder under the user's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    // On failure m_path stays empty, which Valid() reports and which keeps the destructor from
    // removing anything.
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
        // The buffer holds MAX_PATH characters and the terminator. When a path does not fit,
        // GetTempPathW returns the size it needs, so a larger result means that base holds no
        // usable path.
        if (length == 0 || length > MAX_PATH)
            return;
        // The name joins the process id and the tick count; each further attempt adds one to the
        // count. Only a name already taken is worth another attempt, as other errors, such as a
        // folder that refuses writing, would come back.
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = fs::path(base)
                                       / (L"zunk-romfile-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
                                          + std::to_wstring(::GetTickCount64() + attempt));
            if (::CreateDirectoryW(candidate.c_str(), nullptr))
                m_path = candidate;
            else if (::GetLastError() != ERROR_ALREADY_EXISTS)
                return;
        }
    }
    ~TempFolder()
    {
        if (m_path.empty())
            return;
        // Calls given ec report a failure there instead of throwing from the destructor; what
        // cannot be removed stays on the disk.
        std::error_code ec;
        // Looks only at entries directly in the folder, which is where the cases put their files.
        // ReadOnlyAttribute leaves its file read-only on purpose.
        for (const auto& entry : fs::directory_iterator(m_path, ec))
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL); // read-only files refuse deletion
        fs::remove_all(m_path, ec);
    }
    // A copy would remove the folder in its destructor while the first object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Valid() const { return !m_path.empty(); }
    fs::path Path(const std::wstring& name) const { return m_path / name; }

private:
    fs::path m_path;
};

// The checks of one case: the first that fails is reported, a note tells what the store said.
class Outcome {
public:
    // Records what failed unless an earlier check already did; returns ok.
    bool Expect(bool ok, const std::string& what)
    {
        // Later checks often fail only because an earlier one did, so the first message is kept.
        // It must not be empty when ok is false, because Passed() judges by the text alone.
        if (!ok && m_failure.empty())
            m_failure = what;
        return ok;
    }
    // Text printed after the case's name, pass or fail.
    void Note(std::string note) { m_note = std::move(note); }

    bool Passed() const { return m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    const std::string& NoteText() const { return m_note; }

private:
    std::string m_failure;
    std::string m_note;
};

std::string Hex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The first offset at which the two images differ outside [from, from + size), or a size mismatch.
std::string DiffOutside(const Bytes& before, const Bytes& after, std::size_t from = 0, std::size_t size = 0)
{
    // The lengths are compared first, so that the loop can index both images up to the same end.
    if (after.size() != before.size())
        return "length " + std::to_string(after.size()) + " instead of " + std::to_string(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // With the default from and size of 0 the second test holds for each offset, so the whole
        // image is compared. With from 100 and size 336, offsets 100 to 435 are skipped.
        if ((i < from || i >= from + size) && before[i] != after[i])
            return "byte " + Hex(i) + " changed";
    }
    return {};
}

// Valid only after main has called InitLevelOffsets. The table is indexed by the level's own
// number, from 1, without subtracting one.
std::size_t OffsetOf(int level)
{
    return static_cast<std::size_t>(LevelOffsets[level]);
}

// Opens path as the ROM file; a failure is recorded with the store's reason.
bool Open(Outcome& out, const fs::path& path)
{
    const bool opened = OpenRomFile(path);
    return out.Expect(opened, "open failed: " + zunk::ProcessRomFile().LastOpenFailure());
}

// Opens path and loads level n from it.
bool OpenAndLoad(Outcome& out, const fs::path& path, int level)
{
    // LoadLevel takes no argument, so the level must be set before it. The number stays set
    // afterwards, and a later SaveLevel goes to the same level.
    g_curLevel = static_cast<std::int16_t>(level);
    if (!Open(out, path))
        return false;
    const zunk::Status st = LoadLevel();
    return out.Expect(st.ok(), "load of level " + std::to_string(level) + " failed: " + st.reason());
}

// LevelBytes hold the 336 bytes of level n of the image, and LevelTiles their nibbles.
bool Holds(const Bytes& image, int level)
{
    for (int j = 0; j < zunk::kPackedLevelSize; ++j) {
        const std::size_t at = OffsetOf(level) + static_cast<std::size_t>(j);
        // Bytes past the end of the image count as 0, which is what FileEndsInsideLevel expects
        // the store to load for them.
        const int b = at < image.size() ? image[at] : 0;
        // The high nibble comes first: a byte 0x3A at j = 4 must give LevelTiles[8] = 3 and
        // LevelTiles[9] = 10.
        if (LevelBytes[j] != b || LevelTiles[2 * j] != (b >> 4) || LevelTiles[2 * j + 1] != (b & 0x0F))
            return false;
    }
    return true;
}

// Every cell becomes 15 minus itself, so every byte of the level is written as its complement.
void InvertTiles()
{
    // The pair 3, 10 (0x3A) becomes 12, 5 (0xC5). No byte equals its complement, so a byte that a
    // save left out shows up. LevelBytes is not touched here; the cases that save afterwards
    // expect the changed tiles in the file.
    for (auto& tile : LevelTiles)
        tile = static_cast<std::int16_t>(15 - tile);
}

// Saves the level and closes the file; a failure is recorded with the store's reason.
void SaveAndClose(Outcome& out)
{
    const zunk::Status save = SaveLevel();
    CloseRomFile();
    out.Expect(save.ok(), "save failed: " + save.reason());
}

// after is before but for the level, each of whose bytes is the complement of source's there
// (what an inverted grid saves); what starts each failure's text.
void ExpectInvertedLevel(Outcome& out, const Bytes& before, const Bytes& after, int level, const Bytes& source,
                         const std::string& what = {})
{
    const std::size_t from = OffsetOf(level);
    const std::string diff = DiffOutside(before, after, from, zunk::kPackedLevelSize);
    if (!out.Expect(diff.empty(), what + diff))
        return;
    for (std::size_t i = from; i < from + zunk::kPackedLevelSize; ++i)
        if (!out.Expect(after[i] == static_cast<std::uint8_t>(~source[i]),
                        what + "byte " + Hex(i) + " was not written"))
            return;
}

void MissingFile(Outcome& out, const TempFolder& dir)
{
    const fs::path path = dir.Path(L"missing.nes");
    out.Expect(!OpenRomFile(path), "it opened");
    out.Expect(!zunk::ProcessRomFile().IsOpen(), "a file is open");
    out.Expect(!zunk::ProcessRomFile().LastOpenFailure().empty(), "no reason was given");
    out.Expect(!Exists(path), "the file was created");
    out.Note(zunk::ProcessRomFile().LastOpenFailure());
}

void Folder(Outcome& out, const TempFolder& dir)
{
    const fs::path path = dir.Path(L"folder.nes");
    if (!out.Expect(::CreateDirectoryW(path.c_str(), nullptr), "cannot make the folder"))
        return;
    out.Expect(!OpenRomFile(path), "it opened");
    out.Expect(!zunk::ProcessRomFile().IsOpen(), "a file is open");
    out.Expect(!zunk::ProcessRomFile().LastOpenFailure().empty(), "no reason was given");
    out.Note(zunk::ProcessRomFile().LastOpenFailure());
}

void EveryLevelRoundTrip(Outcome& out, const TempFolder& dir)
{
    const fs::path path = dir.Path(L"all.nes");
    const Bytes before = MakeRom(kRomSize, 1);
    if (!out.Expect(WriteWhole(path, before), "cannot write the fixture") || !Open(out, path))
        return;
    // The file stays open for the whole loop, and each level is compared with the image in memory,
    // not with the file being saved to. A save that wrote nothing would pass here too;
    // ChangedLevelSaved covers that.
    for (int level = 1; level <= zunk::kLevelCount; ++level) {
        g_curLevel = static_cast<std::int16_t>(level);
        const zunk::Status load = LoadLevel();
        const std::string n = std::to_string(level);
        out.Expect(load.ok(), "load of level " + n + " failed: " + load.reason());
        out.Expect(Holds(before, level), "level " + n + " was read wrong");
        const zunk::Status save = SaveLevel();
        out.Expect(save.ok(), "save of level " + n + " failed: " + save.reason());
    }
    CloseRomFile();
    const std::string diff = DiffOutside(before, ReadWhole(path));
    out.Expect(diff.empty(), diff);
}

void SingleBytes(Outcome& out, const TempFolder& dir)
{
    const fs::path path = dir.Path(L"bytes.nes");
    Bytes expected = MakeRom(kRomSize, 4);
    const std::uint64_t last = kRomSize - 1;
    if (!out.Expect(WriteWhole(path, expected), "cannot write the fixture") || !Open(out, path))
        return;
    // The offsets are the first byte, the last byte of the "NES" mark, one too large for 16 bits,
    // and the file's last byte.
    for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{0x10000}, last})
        out.Expect(ReadRomByte(at) == expected[at], "ReadRomByte(" + Hex(at) + ") read wrong");
    // An offset of 2^33 cut to 32 bits would become 0 and read the header's 'N', which is not 0,
    // so a lost high half is noticed.
    out.Expect(ReadRomByte(kRomSize) == 0 && ReadRomByte(std::uint64_t{1} << 33) == 0, "past the end did not read 0");
    const std::uint8_t value = static_cast<std::uint8_t>(~expected[last]);
    const zunk::Status inside = WriteRomByte(last, value);
    out.Expect(inside.ok(), "WriteRomByte on the last byte failed: " + inside.reason());
    out.Expect(ReadRomByte(last) == value, "the written byte does not read back");
    expected[last] = value;
    // This offset is one past the last byte. A write that went through would make the file a byte
    // longer, which the length check in DiffOutside reports.
    const zunk::Status past = WriteRomByte(kRomSize, 0x55);
    out.Expect(!past.ok(), "WriteRomByte past the end succeeded");
    CloseRomFile();
    const std::string diff = DiffOutside(expected, ReadWhole(path));
    out.Expect(diff.empty(), diff);
    out.Note(past.reason());
}

void ChangedLevelSaved(Outcome& out, const TempFolder& dir)
{
    constexpr int kLevel = 17; // the first level of the second group
    const fs::path path = dir.Path(L"level17.nes");
    const Bytes before = MakeRom(kRomSize, 2);
    if (!out.Expect(WriteWhole(path, before), "cannot write the fixture") || !OpenAndLoad(out, path, kLevel))
        return;
    InvertTiles();
    SaveAndClose(out);
    ExpectInvertedLevel(out, before, ReadWhole(path), kLevel, before);
}

void FileEndsInsideLevel(Outcome& out, const TempFolder& dir)
{
    constexpr int kLevel = 112;
    // Half of 336, so the file ends after 168 bytes of the level and the other 168 must load as
    // zeros.
    constexpr std::size_t kKept = zunk::kPackedLevelSize / 2;
    const fs::path path = dir.Path(L"short.nes");
    const Bytes before = MakeRom(OffsetOf(kLevel) + kKept, 3);
    LevelTiles.fill(7); // the load must overwrite these with the file's bytes and zeros
    if (!out.Expect(WriteWhole(path, before), "cannot write the fixture") || !OpenAndLoad(out, path, kLevel))
        return;
    out.Expect(Holds(before, kLevel), "the level is not the file's bytes followed by zeros");
    const zunk::Status save = SaveLevel();
    CloseRomFile();
    out.Expect(!save.ok(), "save succeeded");
    out.Expect(save.reason().find("too short") != std::string::npos, "reason without \"too short\": " + save.reason());
    // The grid was not changed, so this is mainly about length: a save that filled the level up to
    // its end would make the file 168 bytes longer.
    const std::string diff = DiffOutside(before, ReadWhole(path));
    out.Expect(diff.empty(), diff);
    out.Note(save.reason());
}

void ReadOnlyAttribute(Outcome& out, const TempFolder& dir)
{
    constexpr int kLevel = 40;
    const fs::path path = dir.Path(L"readonly.nes");
    const Bytes before = MakeRom(kRomSize, 5);
    // The order matters: the attribute is set after the fixture is written, as Windows refuses to
    // open a read-only file for writing, and before the store opens it.
    if (!out.Expect(WriteWhole(path, before), "cannot write the fixture")
        || !out.Expect(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), "cannot set the attribute")
        || !OpenAndLoad(out, path, kLevel))
        return;
    out.Expect(Holds(before, kLevel), "the level was read wrong");
    // With changed tiles, a save that reached the file despite the attribute would show in the
    // diff below.
    InvertTiles();
    const zunk::Status save = SaveLevel();
    const zunk::Status byte = WriteRomByte(OffsetOf(kLevel), 0);
    CloseRomFile();
    // Repeats the open for writing without the store, to tell whether the system itself lets the
    // write through. The case fails either way; only the message differs.
    if (save.ok()) {
        // Wine run as root opens such a file for writing, as root ignores file modes.
        const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool systemWrites = h != INVALID_HANDLE_VALUE;
        if (systemWrites)
            ::CloseHandle(h);
        out.Expect(false, systemWrites ? "save succeeded, and this system opens the file for writing (Wine as root?)"
                                       : "save succeeded");
    }
    out.Expect(!byte.ok(), "WriteRomByte succeeded");
    // "The ROM file can only be read: " comes from the store; the handle must add why.
    const std::string prefix = "The ROM file can only be read: ";
    // Only the length is compared: the prefix has 31 characters, so a reason needs at least 32 to
    // pass.
    out.Expect(save.reason().size() > prefix.size(), "no reason was given: " + save.reason());
    const std::string diff = DiffOutside(before, ReadWhole(path));
    out.Expect(diff.empty(), diff);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set and would pass the read-only test by itself, so it
    // is ruled out first.
    out.Expect(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0,
               "the attribute was cleared");
    out.Note(save.reason());
}

void NonAsciiName(Outcome& out, const TempFolder& dir)
{
    constexpr int kLevel = 3;
    const fs::path path = dir.Path(L"Spiel \u00FC\u00DF.nes");
    const Bytes before = MakeRom(kRomSize, 6);
    if (!out.Expect(WriteWhole(path, before), "cannot write the fixture") || !OpenAndLoad(out, path, kLevel))
        return;
    out.Expect(Holds(before, kLevel), "the level was read wrong");
    InvertTiles();
    SaveAndClose(out);
    ExpectInvertedLevel(out, before, ReadWhole(path), kLevel, before);
}

// A save before the next load writes the grid left from the first file into the second one,
// at the same level, and leaves the first file alone.
void SecondFileBeforeLoad(Outcome& out, const TempFolder& dir)
{
    constexpr int kLevel = 5;
    const fs::path first = dir.Path(L"first.nes");
    const fs::path second = dir.Path(L"second.nes");
    const Bytes firstBytes = MakeRom(kRomSize, 7);
    const Bytes secondBytes = MakeRom(kRomSize, 8);
    if (!out.Expect(WriteWhole(first, firstBytes) && WriteWhole(second, secondBytes), "cannot write the fixtures")
        || !OpenAndLoad(out, first, kLevel))
        return;
    InvertTiles();
    CloseRomFile();
    if (!Open(out, second))
        return;
    SaveAndClose(out);
    ExpectInvertedLevel(out, secondBytes, ReadWhole(second), kLevel, firstBytes, "second file: ");
    const std::string firstDiff = DiffOutside(firstBytes, ReadWhole(first));
    out.Expect(firstDiff.empty(), "first file: " + firstDiff);
}

// The same file opened again under another name of it (a hard link) takes the grid too.
void SameFileAgainBeforeLoad(Outcome& out, const TempFolder& dir)
{
    constexpr int kLevel = 6;
    const fs::path path = dir.Path(L"again.nes");
    const fs::path link = dir.Path(L"again-link.nes");
    const Bytes before = MakeRom(kRomSize, 9);
    if (!out.Expect(WriteWhole(path, before), "cannot write the fixture")
        || !out.Expect(::CreateHardLinkW(link.c_str(), path.c_str(), nullptr) != 0, "cannot make the hard link")
        || !OpenAndLoad(out, path, kLevel))
        return;
    InvertTiles();
    CloseRomFile();
    if (!Open(out, link))
        return;
    SaveAndClose(out);
    ExpectInvertedLevel(out, before, ReadWhole(path), kLevel, before);
}

struct Case {
    const char* name;
    void (*run)(Outcome&, const TempFolder&);
};

// The cases run in this order in one shared folder, so each uses file names of its own. The
// store's grid also survives from case to case; the cases that save load a level of their own
// first.
const Case kCases[] = {
    {"a missing file fails and is not created", MissingFile},
    {"a folder fails", Folder},
    {"load and save of every level leaves the file as it was", EveryLevelRoundTrip},
    {"single bytes read and write inside the file only", SingleBytes},
    {"a save of level 17 writes exactly its 336 bytes", ChangedLevelSaved},
    {"a file ending inside level 112 loads, and its save fails", FileEndsInsideLevel},
    {"a read-only file opens and loads, and its save fails", ReadOnlyAttribute},
    {"a non-ASCII file name opens, loads and saves", NonAsciiName},
    {"a save in a second file before any load writes the level left from the first", SecondFileBeforeLoad},
    {"a save in the same file opened again by another name writes the level", SameFileAgainBeforeLoad},
};

} // namespace

int main()
{
    // Needed before the first case, as OffsetOf reads the table this fills.
    InitLevelOffsets();
    BindCurLevel(&g_curLevel);
    const TempFolder dir;
    if (!dir.Valid()) {
        // Ends with a summary line of the same form as a full run, so a reader of the output finds
        // a count here too.
        std::printf("cannot make a temporary folder\n0 passed, 1 failed\n");
        return 1;
    }
    int passed = 0;
    int failed = 0;
    for (const Case& c : kCases) {
        Outcome out;
        c.run(out, dir);
        // A case that returned early may have left its file open, which could disturb the next
        // case or the removal of the folder. This also runs when no file is open, as after
        // MissingFile.
        CloseRomFile();
        g_curLevel = 0;
        std::string line = (out.Passed() ? "ok   " : "FAIL ") + std::string(c.name);
        if (!out.Passed())
            line += ": " + out.Failure();
        if (!out.NoteText().empty())
            line += " [" + out.NoteText() + "]";
        std::printf("%s\n", line.c_str());
        // Both operands are int variables, so the conditional yields the variable itself and the
        // increment reaches the right counter.
        ++(out.Passed() ? passed : failed);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

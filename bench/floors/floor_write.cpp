// The physical floor of an export to a folder: writes the files of one folder into another as
// zunk-cli's export writes its files: each under a temporary name, every write-back started,
// then one fdatasync each (on 16 threads, as the export), then every one moved to its name and
// the folder flushed once, the files replaced let go at the end. The files are read first, as
// the export reads its ROM.
//
// Usage: zunk_floor_write FROM_FOLDER TO_FOLDER  exits 0, or 2 on any failure.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kThreads = 16;

struct File {
    std::string name;
    std::vector<char> bytes;
};

bool ReadAll(int folder, const char* name, std::vector<char>& bytes)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == bytes.size();
}

bool WriteAll(int fd, const std::vector<char>& bytes)
{
    size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0)
            return false;
        put += static_cast<size_t>(n);
    }
    return true;
}

int Fail(const char* what)
{
    std::perror(what);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zunk_floor_write FROM_FOLDER TO_FOLDER\n");
        return 2;
    }
    DIR* from = ::opendir(argv[1]);
    if (!from)
        return Fail(argv[1]);
    std::vector<File> files;
    while (const dirent* entry = ::readdir(from)) {
        if (entry->d_name[0] == '.')
            continue;
        File file{entry->d_name, {}};
        if (ReadAll(::dirfd(from), entry->d_name, file.bytes))
            files.push_back(std::move(file));
    }
    ::closedir(from);

    ::mkdir(argv[2], 0755);
    const int to = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (to < 0)
        return Fail(argv[2]);
    std::vector<int> written;
    for (const File& file : files) {
        const std::string temporary = "." + file.name + ".new";
        const int fd = ::openat(to, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !WriteAll(fd, file.bytes))
            return Fail(temporary.c_str());
        written.push_back(fd);
    }
    // Every file's write-back started before the first flush is waited for, as the export does.
    for (const int fd : written)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // Flushed on as many threads as the export flushes on, so the disk takes the waits together.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto some = [&] {
        for (std::size_t i = next++; i < written.size(); i = next++)
            if (::fdatasync(written[i]) != 0)
                failed = true;
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min<std::size_t>(written.size(), kThreads); ++t)
        threads.emplace_back(some);
    some();
    for (std::thread& thread : threads)
        thread.join();
    for (const int fd : written)
        if (::close(fd) != 0)
            failed = true;
    if (failed)
        return Fail("fdatasync");
    // The files the names held are let go only at the end, together, as the export does: a
    // rename that drops a file's last reference waits for its blocks to be freed.
    std::vector<int> replaced;
    for (const File& file : files) {
        if (const int held = ::openat(to, file.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); held >= 0)
            replaced.push_back(held);
        if (::renameat(to, ("." + file.name + ".new").c_str(), to, file.name.c_str()) != 0)
            return Fail(file.name.c_str());
    }
    if (::fsync(to) != 0)
        return Fail(argv[2]);
    ::close(to);
    next = 0;
    const auto let = [&] {
        for (std::size_t i = next++; i < replaced.size(); i = next++)
            ::close(replaced[i]);
    };
    threads.clear();
    for (std::size_t t = 1; t < std::min<std::size_t>(replaced.size(), kThreads); ++t)
        threads.emplace_back(let);
    let();
    for (std::thread& thread : threads)
        thread.join();
    return files.empty() ? 2 : 0;
}

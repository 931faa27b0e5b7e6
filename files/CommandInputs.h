#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "files/FileLook.h"

namespace zunk {

// The files a command reads, by identity (device and inode; volume and file ID on Windows), so
// that no file it writes can be one of them under another name: a link, a path through "..",
// another spelling, or a name a file system numbers apart (see FileLook).
class CommandInputs {
public:
    struct Input {
        FileIdentity identity;
        QString shownName;
        // Its size and time when it was added, and where it is read again.
        std::optional<FileLook> look;
        FilePlace place;
    };

    // What a file to be written turned out to be of the inputs.
    struct Match {
        const Input* input = nullptr;
        // Not by identity: a look-alike of the same bytes, which only the file system could tell apart.
        bool byContents = false;
        explicit operator bool() const { return input != nullptr; }
    };

    // The file `path` names now, links followed as a read follows them; nothing when it names none.
    void AddPath(const QString& path, const QString& shownName);
    // A file already open; `place` is where it was opened, for telling look-alikes.
    void Add(FileIdentity identity, const QString& shownName, const FilePlace& place = FilePlace());

    // The input that is this very file, if any.
    const Input* Find(const FileIdentity& identity) const;
    // The input that is this file, or a look-alike of it with the same bytes; `place` is where
    // the file's bytes are read again.
    Match FindAlias(const FileLook& look, const FilePlace& place) const;
    // The same for the file path names now, links followed.
    Match FindAlias(const QString& path) const;

private:
    std::vector<Input> m_inputs;
};

} // namespace zunk

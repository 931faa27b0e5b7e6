#pragma once

#include <vector>

#include <QString>

#include "level/RomFileHandle.h"

namespace zunk::cli {

// The files a command reads, by identity (device and inode; volume and file ID on Windows), so
// that no file it writes can be one of them under another name: a link, a path through "..",
// another spelling.
class CommandInputs {
public:
    struct Input {
        FileIdentity identity;
        QString shownName;
    };

    // The file `path` names now, links followed as a read follows them; nothing when it names none.
    void AddPath(const QString& path, const QString& shownName);
    void Add(FileIdentity identity, const QString& shownName);

    // The input that is this very file, if any.
    const Input* Find(const FileIdentity& identity) const;

private:
    std::vector<Input> m_inputs;
};

} // namespace zunk::cli

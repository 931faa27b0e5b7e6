#pragma once

#include <vector>

#include "formats/SideFiles.h"

namespace zunk {

// Side files as the file system holds them: only regular files are read (a folder, device, pipe
// or socket is refused without reading from it), each distinct file once however often the
// inputs name it, and each remembered, so a command can tell them from the files it writes.
class DiskSideFiles : public SideFiles {
public:
    File Read(const QString& inputPath, const QString& inputShown, const QString& name, qint64 limit) override;

    // Every distinct file opened so far, in order, whatever its reader made of it.
    struct Opened {
        QString path;
        FileIdentity identity;
    };
    const std::vector<Opened>& FilesRead() const { return m_opened; }

    // `name` as the input at `input` (a path or a shown name) reaches it: beside it, or `name`
    // itself when it is absolute or the input has no folder.
    static QString Beside(const QString& input, const QString& name);

private:
    std::vector<Opened> m_opened;
    std::vector<File> m_read; // read whole, by identity
};

} // namespace zunk

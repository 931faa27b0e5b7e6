#pragma once

#include <vector>

#include <QString>

#include "formats/LevelFormat.h"

namespace zunk::cli {

// The files one command writes, gathered whole in memory before the first is written: a name
// that appears twice must have the same bytes (a tileset shared by every map) and is written once.
class OutputFiles {
public:
    // `folder` is where relative names go; `shownFolder` is how messages name it.
    OutputFiles(QString folder, QString shownFolder);

    // Throws CommandFailure when the name is taken by other bytes in this set.
    void Add(const OutputFile& file);
    bool IsEmpty() const { return m_files.empty(); }
    std::size_t Count() const { return m_files.size(); }

    // Throws CommandFailure, before anything is written, when a file exists and `replace` is not
    // set, or when the folder is not a folder. Then makes the folder when it is missing and writes
    // every file whole (a temporary file renamed into place); a failure names what was written.
    void WriteAll(bool replace) const;

private:
    QString Path(const QString& name) const;
    QString Shown(const QString& name) const;

    QString m_folder;
    QString m_shownFolder;
    std::vector<OutputFile> m_files;
};

} // namespace zunk::cli

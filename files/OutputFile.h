#pragma once

#include <QByteArray>
#include <QString>

namespace zunk {

// One file an export produces. The first is the level itself; a shared file (a tileset, its
// image) has the same name and bytes for every level of one export and is written once.
struct OutputFile {
    QString name; // relative to the output folder
    QByteArray bytes;
    bool shared = false;
};

} // namespace zunk

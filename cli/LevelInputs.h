#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "formats/LevelFormat.h"
#include "level/RomFileHandle.h"

namespace zunk::cli {

// One input of an import: the level it is for, its file and the format that reads it.
struct LevelInput {
    int level = 0;
    QString path;
    QString shownName;
    const LevelFormat* format = nullptr;
    // Found in a folder (its refusal then says that a folder's level files must be regular files).
    bool fromFolder = false;
    // Its level is the one its name says (level-NNN), in a folder or named alone.
    bool levelFromName = false;
};

// The bytes of an input, read whole within its format's limit, and the file they came from. Only
// "-" (standard input) may be a pipe or the like; any named file must be a regular file and is
// looked at before it is opened, so a FIFO or device is refused unopened (a FIFO would block
// forever). Throws CommandFailure naming the input.
QByteArray ReadLevelInput(const LevelInput& input, std::optional<FileIdentity>& identity);

// Finds the inputs of an import. In a folder, the files named level-NNN.EXT with EXT a format that
// can be read (case-insensitive) are inputs, any other file is left alone; a number outside 1..112
// or a level given by two files is refused. With `wanted` not empty, exactly those levels are
// taken and each must have its file; with `wanted` empty, every level found is, and there must be
// one. Throws CommandFailure.
std::vector<LevelInput> FindFolderInputs(const QString& folder, const std::vector<int>& wanted);

// The input of one level given as a file: its format from `formatName`, or else from its extension.
// "-" is standard input (its format from `formatName`). Throws CommandFailure.
LevelInput FileInput(int level, const QString& path, const QString& formatName);

// The input of a level-NNN file given alone (as a Tiled command passes the map open in it): its
// level from its name, as in a folder, its format from its extension. Throws CommandFailure.
LevelInput NamedFileInput(const QString& path);

} // namespace zunk::cli

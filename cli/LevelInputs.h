#pragma once

#include <vector>

#include <QString>

#include "formats/LevelFormat.h"

namespace zunk::cli {

// One input of an import: the level it is for, its file and the format that reads it.
struct LevelInput {
    int level = 0;
    QString path;
    QString shownName;
    const LevelFormat* format = nullptr;
};

// Finds the inputs of an import. In a folder, the files named level-NNN.EXT with EXT a format that
// can be read (case-insensitive) are inputs, any other file is left alone; a number outside 1..112
// or a level given by two files is refused. With `wanted` not empty, exactly those levels are
// taken and each must have its file; with `wanted` empty, every level found is, and there must be
// one. Throws CommandFailure.
std::vector<LevelInput> FindFolderInputs(const QString& folder, const std::vector<int>& wanted);

// The input of one level given as a file: its format from `formatName`, or else from its extension.
// Throws CommandFailure.
LevelInput FileInput(int level, const QString& path, const QString& formatName);

} // namespace zunk::cli

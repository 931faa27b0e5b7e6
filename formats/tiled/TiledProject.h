#pragma once

#include <QByteArray>
#include <QString>

namespace zunk {

// Tiled's project file for a folder of exported maps: the folder itself, and two commands that
// import the map open in Tiled into the ROM, the import and its dry run, each on a key. Tiled
// runs a command as one line, the program and its arguments, split where its own quoting says
// (QProcess's: double quotes group, three of them stand for one inside); %mapfile becomes the map's
// file, quoted, and %projectpath, in the working folder, the project file's folder.
class TiledProject {
public:
    static constexpr char kFileName[] = "levels.tiled-project";
    static constexpr char kImportKey[] = "F5";
    static constexpr char kDryRunKey[] = "Shift+F5";

    // The words Tiled replaces in a command line; a ROM path holding one could not be passed.
    static QString TiledVariableIn(const QString& text);
    // `text` as one argument of a Tiled command line.
    static QString Quoted(const QString& text);

    // The project file. `rom` is the ROM's path as the export was given it, `romFolder` the
    // folder that path is relative to, as seen from the project's folder ("..", "."), or empty
    // when the path is absolute.
    static QByteArray Write(const QString& rom, const QString& romFolder);
};

} // namespace zunk

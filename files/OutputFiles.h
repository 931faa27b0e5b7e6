#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "files/CommandInputs.h"
#include "files/FileFailure.h"
#include "files/OutputFile.h"

namespace zunk {

// The files one command writes into one folder, gathered whole in memory before the first is
// written: a name that appears twice must have the same bytes (a tileset shared by every map) and
// is written once.
//
// The folder is resolved by the system as the path says (links and ".." included) and every name
// is then looked at and written inside that very folder, never through a link: a name may be new,
// or with `replace` a regular file, and never one of the command's inputs (nor a look-alike of
// one, see FileLook). A replaced file of the user's own keeps its permission bits (without
// setuid, setgid or sticky); a new one, and one that belonged to someone else, gets 0666 less the
// umask. ACLs and extended attributes are not carried over.
class OutputFiles {
public:
    // `folder` is where the names go; `shownFolder` is how messages name it (empty: the current folder).
    OutputFiles(QString folder, QString shownFolder);

    // One file of these bytes at path: "a/b/c.nes" is c.nes in the folder a/b, "c.nes" is in the
    // current folder, the path split as the system writes it (PathSyntax: also "a\b\c.nes" and
    // "C:c.nes" on Windows). Messages name it as path.
    static OutputFiles ForFile(const QString& path, const QByteArray& bytes);
    // No files yet, in the folder of path as ForFile takes it; `name` is the last part of path.
    static OutputFiles ForFolderOf(const QString& path, QString& name);

    // The file that writing path would replace: its folder as the system resolves it, then the
    // name itself, a link not followed. None when nothing is there.
    static std::optional<FileLook> LookToReplace(const QString& path);

    // Throws FileFailure when the name is taken by other bytes in this set. A file added with
    // `mayReplace` replaces what its name holds (a regular file, never an input) even without
    // `replace`: the caller has looked at that file and found it safe to replace.
    void Add(const OutputFile& file, bool mayReplace = false);

    // Where a name of the set is, and how messages name it.
    QString PathOf(const QString& name) const;
    QString Shown(const QString& name) const;
    // Whether the set holds no file.
    bool IsEmpty() const { return m_files.empty(); }

    // Throws FileFailure when the files could not all be written: the folder is no folder; a
    // name is a link, a folder, a FIFO, a device (on Windows also by its name: CON, nul.txt) or a
    // socket; a file exists and `replace` is not set, or is read-only whatever `replace` says; a
    // file is one of `inputs`. A folder that does not exist yet passes: it will be made.
    void Check(bool replace, const CommandInputs& inputs) const;
    // The same, but each file in the way is added to `inTheWay` rather than thrown, so that a
    // command can name every one; only what is wrong with the folder or a name itself is thrown.
    void Check(bool replace, const CommandInputs& inputs, std::vector<FileFailure>& inTheWay) const;

    // Checks, makes the missing folders of the path, then writes every file whole: each into a
    // temporary file of the folder, all flushed to the disk together, then each moved to its name,
    // and the folder flushed once. A file is thus either all of its bytes or what was there before.
    // Throws FileFailure, having removed again the folders it made (those still empty); a
    // failure after the first file reached its name says how many did.
    void WriteAll(bool replace, const CommandInputs& inputs) const;

private:
    QString ShownFolder() const;
    // Where an interruption's message points: the one file, or the folder.
    QString InterruptedPlace() const;
    bool Replaces(std::size_t index, bool replace) const { return replace || m_mayReplace[index]; }

    QString m_folder;
    QString m_shownFolder;
    std::vector<OutputFile> m_files;
    std::vector<bool> m_mayReplace; // of each file
};

} // namespace zunk

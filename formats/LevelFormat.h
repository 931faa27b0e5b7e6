#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "files/OutputFile.h"
#include "formats/FormatError.h"
#include "formats/LevelOrigin.h"
#include "formats/SideFiles.h"
#include "level/Level.h"
#include "resources/TileLooks.h"

namespace zunk {

// An option of the export command that only some formats take: declared by each format that
// takes it (the same name in several is one option) and added to the command once, its help
// after the names of the formats that take it.
struct FormatOption {
    QString name;      // "--encoding"
    bool flag = false; // given alone; otherwise with a value
    QString help;
    QString notTaken; // the refusal when the chosen format does not take it: "%1 has no ..."
};

// The formats' options as given, by name: a flag's value is empty.
using FormatOptionValues = std::map<QString, QString>;

// What one format made of its options: each format that has any derives its own.
class FormatSettings {
public:
    virtual ~FormatSettings() = default;
};

// What an export knows besides the level itself.
struct ExportOptions {
    TileLook look = TileLook::Plain; // --look
    QString romName;                 // file name of the source ROM, for a header comment
    std::uint32_t romCrc32 = 0;      // CRC32 of the whole source ROM
    QString fileName;                // the name the level's file gets ("level-005.txt"), or "-"
    // The format's own options, as its Settings made them; none for a format that has none.
    std::shared_ptr<const FormatSettings> settings;
};

// Where an export goes, as far as a format's files of the whole export need to know it.
struct ExportTarget {
    QString romPath; // as given
    QString output;  // -o as given: "-" is standard output
    bool toOneFile = false;
    QString folder; // of the files: "." for the current one
    // Whether the folder holds a regular file of that name already.
    std::function<bool(const QString& name)> holds;
    // Each level's number and file name, in order.
    std::vector<std::pair<int, QString>> levelFiles;
};

// A file of the export as a whole, beside the levels' files (a list of all the maps).
struct ExportWideFile {
    OutputFile file;
    // What a file of its name there becomes: the file there with this export's part added. Throws
    // FormatError, its message the reason it cannot be ("is not a ... levels can be added to").
    // None: a file there is met as any other file is.
    std::function<QByteArray(const QByteArray& present)> merge;
    qint64 mergeLimit = 0; // the most bytes of the file there that are read for it
    QString mergedNote;    // the report's reason once merged
    QString forcedNote;    // and once --force replaced a file that would not merge
};

// An input of an import: its bytes, read whole and within the format's limit, and where they came from.
struct ImportSource {
    QString path;      // to find the files the input names beside it
    QString shownName; // how messages name it
    QByteArray bytes;
    // The files beside the inputs of one import, when the import shares them: each is then read
    // once for all its inputs, and the import can list them to tell them from the files it
    // writes. A reader reads them from the disk for this input alone otherwise.
    SideFiles* sideFiles = nullptr;
    // Where a reader puts what the file says it was made from, when it says so and the import asks.
    std::optional<LevelOrigin>* origin = nullptr;
};

// A file format for levels, by name (-f NAME) and file extension.
//
// To add one: derive from LevelFormat, override Write and/or Read (and what else differs from the
// defaults), and add one line to formats/BuiltInFormats.cpp. The export and import commands find
// it by name and extension; nothing else needs to change.
class LevelFormat {
public:
    virtual ~LevelFormat() = default;

    virtual QString Name() const = 0;      // "txt"
    virtual QString Extension() const = 0; // without the dot: "txt"
    virtual QString Summary() const = 0;   // one line for --help
    // What the export command's help adds for this format: a sentence of its own, an example.
    virtual QString ExportNote() const { return {}; }
    virtual QString ExportExample() const { return {}; }

    virtual bool CanWrite() const { return false; }
    virtual bool CanRead() const { return false; }
    // Several levels can go one after another to standard output (-o - with a level list).
    virtual bool CanStreamSeveral() const { return false; }
    // The export command's options that are this format's, and what it makes of those given.
    virtual std::vector<FormatOption> Options() const { return {}; }
    virtual std::shared_ptr<const FormatSettings> Settings(const FormatOptionValues&) const { return nullptr; }
    // Refuses, before anything is read, an export its options cannot make where `target` goes
    // (only its ROM and output are known then). Throws FormatError.
    virtual void CheckTarget(const ExportOptions&, const ExportTarget&) const {}
    // The files of the whole export into a folder, once every level's file is known.
    virtual std::vector<ExportWideFile> WideFiles(const ExportOptions&, const ExportTarget&) const { return {}; }
    // --look means something to this format: it draws the cells in a look.
    virtual bool HasLook() const { return false; }
    // Inputs larger than this are refused before they are read.
    virtual qint64 MaxInputSize() const { return 1 << 20; }

    // Appends the files of one level to `files`. Throws FormatError when it cannot.
    virtual void Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const;
    // Several levels one after another, for standard output (only asked of CanStreamSeveral formats).
    virtual QByteArray Stream(const std::vector<Level>& levels, const ExportOptions& options) const;
    // Reads a level from source into `level` (its number is left to the caller). Anything worth
    // telling that is not an error (a part of the input ignored) goes to `notes`, each a whole
    // message with its place, as FormatError::ToString gives it. Throws FormatError for an input
    // it cannot read, and `level` is then left as it was.
    virtual void Read(const ImportSource& source, Level& level, QStringList& notes) const;
};

} // namespace zunk

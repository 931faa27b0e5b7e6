#pragma once

#include <cstdint>
#include <optional>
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

// What an export knows besides the level itself.
struct ExportOptions {
    TileLook look = TileLook::Plain; // --look
    bool embedTileset = false;       // --embed-tileset, for formats that have a tileset
    QString layerEncoding;           // --encoding, for Tiled maps (csv, base64, zlib, ...); empty = csv
    QString romName;                 // file name of the source ROM, for a header comment
    std::uint32_t romCrc32 = 0;      // CRC32 of the whole source ROM
    QString fileName;                // the name the level's file gets ("level-005.txt"), or "-"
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

    virtual bool CanWrite() const { return false; }
    virtual bool CanRead() const { return false; }
    // Several levels can go one after another to standard output (-o - with a level list).
    virtual bool CanStreamSeveral() const { return false; }
    // --embed-tileset and --encoding mean something to this format.
    virtual bool HasTileset() const { return false; }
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

#pragma once

#include <array>
#include <utility>

#include <QByteArray>
#include <QString>

#include "formats/LevelFormat.h"
#include "formats/tiled/TiledLayerEncoding.h"
#include "formats/tiled/TiledMap.h"
#include "formats/tiled/ZunkTileset.h"

namespace zunk {

// The export options of a map format: --embed-tileset, --encoding and --project.
class TiledSettings : public FormatSettings {
public:
    bool embedTileset = false;
    QString encoding; // as given; empty is csv
    bool project = false;
};

// A Tiled map format: the files of an export (the map, then the tileset file unless it is
// embedded, then the tileset's picture; for a folder of maps the world of them, and the project
// with --project), its options, and an import read whole before TiledLevelRules judges it. TMX
// and TMJ differ only in the parts they hand in.
class TiledFormat : public LevelFormat {
public:
    // What one format hands in: its names and the readers and writers of its files.
    struct Parts {
        QString name;             // -f NAME, and the map's extension
        QString summary;          // one line for --help
        QString example;          // for the export command's help, or none
        QString tilesetExtension; // the tileset file's: "tsx" or "tsj"
        bool perTileXml = false;  // the layer data may be one XML element per tile
        // Reads a map, throwing FormatError for what cannot be read.
        TiledMap (*readMap)(const ImportSource& source) = nullptr;
        QByteArray (*writeMap)(const Level& level, const ExportOptions& options, const ZunkTileset& tileset,
                               TiledLayerEncoding encoding, bool embedTileset) = nullptr;
        QByteArray (*writeTileset)(const ZunkTileset& tileset) = nullptr;
    };

    explicit TiledFormat(Parts parts) : m_parts(std::move(parts)) {}

    QString Name() const override { return m_parts.name; }
    QString Extension() const override { return m_parts.name; }
    QString Summary() const override { return m_parts.summary; }
    QString ExportNote() const override;
    QString ExportExample() const override { return m_parts.example; }

    bool CanWrite() const override { return true; }
    bool CanRead() const override { return true; }
    bool HasLook() const override { return true; }

    std::vector<FormatOption> Options() const override;
    std::shared_ptr<const FormatSettings> Settings(const FormatOptionValues& given) const override;
    void CheckTarget(const ExportOptions& options, const ExportTarget& target) const override;
    std::vector<ExportWideFile> WideFiles(const ExportOptions& options, const ExportTarget& target) const override;

    void Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const override;
    void Read(const ImportSource& source, Level& level, QStringList& notes) const override;

private:
    bool CanEncode(TiledLayerEncoding encoding) const
    {
        return encoding != TiledLayerEncoding::Xml || m_parts.perTileXml;
    }

    Parts m_parts;
    // The tileset file of each look, made on first use (one thread only).
    mutable std::array<QByteArray, 3> m_tilesetFiles;
};

} // namespace zunk

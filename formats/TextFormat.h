#pragma once

#include "formats/LevelFormat.h"

namespace zunk {

// The level as text: 24 rows of 28 hexadecimal digits, one per cell, row 0 first. Lines starting
// with '#' are comments and blank lines are skipped; trailing blanks, a CR before the LF and a
// UTF-8 byte-order mark are accepted, nothing else is. Written in upper case under a comment naming
// the level and its ROM, the level's CRC32 and a legend of the 16 codes, and followed by the
// level as exported again in "# level-base" comment rows (the base an import merges against).
class TextFormat : public LevelFormat {
public:
    QString Name() const override { return QStringLiteral("txt"); }
    QString Extension() const override { return QStringLiteral("txt"); }
    QString Summary() const override { return QStringLiteral("24 rows of 28 hexadecimal digits, one per cell"); }
    bool CanWrite() const override { return true; }
    bool CanRead() const override { return true; }
    bool CanStreamSeveral() const override { return true; }

    void Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const override;
    void Read(const ImportSource& source, Level& level, QStringList& notes) const override;

    // The ROM named once, the legend once, then each level under a comment with its number, its
    // bytes in the ROM and a column ruler, each row after its level and row number ("L009 R00 "):
    // the form a diff of two ROMs shows as the changed rows alone (git's textconv), each naming
    // its level. Not a level file: import reads one level, as Text writes it.
    QByteArray Stream(const std::vector<Level>& levels, const ExportOptions& options) const override;

    // The text of one level, header comments included.
    static QByteArray Text(const Level& level, const ExportOptions& options);
};

} // namespace zunk

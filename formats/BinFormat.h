/*
 * Declares the format whose file is one bare packed level, for both export and import.
 */
#pragma once

#include "formats/LevelFormat.h"

namespace zunk {

// A level's 336 bytes exactly as the ROM stores them.
class BinFormat : public LevelFormat {
public:
    QString Name() const override { return QStringLiteral("bin"); }
    QString Extension() const override { return QStringLiteral("bin"); }
    QString Summary() const override { return QStringLiteral("the level's 336 bytes as the ROM holds them"); }
    bool CanWrite() const override { return true; }
    bool CanRead() const override { return true; }
    // Looser than what Read accepts: 400 bytes are within this limit, yet Read throws FormatError.
    qint64 MaxInputSize() const override { return 4096; }

    void Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const override;
    // On a wrong size level keeps its old contents; notes gets nothing.
    void Read(const ImportSource& source, Level& level, QStringList& notes) const override;
};

} // namespace zunk

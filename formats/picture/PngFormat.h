#pragma once

#include <QImage>

#include "formats/LevelFormat.h"

namespace zunk {

// The level as the editor's view shows it, 448 x 384 pixels, as a PNG file.
class PngFormat : public LevelFormat {
public:
    QString Name() const override { return QStringLiteral("png"); }
    QString Extension() const override { return QStringLiteral("png"); }
    QString Summary() const override { return QStringLiteral("the picture the editor shows, 448 x 384 pixels"); }
    bool CanWrite() const override { return true; }
    bool HasLook() const override { return true; }

    bool Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files,
               FormatError& error) const override;

    // PNG bytes of any picture; false when Qt's writer fails.
    static bool Encode(const QImage& image, QByteArray& bytes, QString& reason);
    // The same for a large RGB32 picture of few colours, drawn whole (zunk-cli render draws its
    // atlas so only when AtlasRows cannot make it): a palette PNG while it has at most 256
    // colours, which is exact, about four times faster to write and smaller than RGB at the same
    // compression; any other picture as Encode does.
    static bool EncodeFewColours(const QImage& image, QByteArray& bytes, QString& reason);
};

} // namespace zunk

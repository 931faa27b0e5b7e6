#pragma once

#include "formats/LevelFormat.h"
#include "resources/Pixels.h"

namespace zunk {

// The level as the editor's view shows it, 448 x 384 pixels, as a PNG file.
class PngFormat : public LevelFormat {
public:
    QString Name() const override { return QStringLiteral("png"); }
    QString Extension() const override { return QStringLiteral("png"); }
    QString Summary() const override { return QStringLiteral("the picture the editor shows, 448 x 384 pixels"); }
    bool CanWrite() const override { return true; }
    bool HasLook() const override { return true; }

    void Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const override;

    // PNG bytes of any picture, 8-bit RGB: the bytes every earlier ZUNK wrote for the level's and
    // the tileset's pictures (see PngFormat.cpp). Throws FormatError, without a place, for a null
    // picture or when zlib fails.
    static QByteArray Encode(const Pixels& image);
    // The same for a large picture of few colours, drawn whole (zunk-cli render draws its atlas
    // so only when AtlasRows cannot make it): a palette PNG while it has at most 256 colours,
    // which is exact, about four times faster to write and smaller than RGB at the same
    // compression; any other picture as Encode does.
    static QByteArray EncodeFewColours(const Pixels& image);
};

} // namespace zunk

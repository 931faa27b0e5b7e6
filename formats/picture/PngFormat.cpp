#include "formats/picture/PngFormat.h"

#include <array>

#include <QBuffer>
#include <QImageWriter>

#include "formats/picture/LevelPicture.h"

namespace zunk {

bool PngFormat::Encode(const QImage& image, QByteArray& bytes, QString& reason)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        reason = writer.errorString();
        return false;
    }
    return true;
}

namespace {

// An RGB32 picture as a palette image, pixel for pixel, when it holds at most 256 colours; a null
// image otherwise. Qt's own conversion cannot say whether it kept every pixel or quantized, so
// the palette is gathered here in the same pass that writes the indices: consecutive pixels
// mostly share a colour, and the others are looked up in a small hash of the colours seen.
QImage ToPalette(const QImage& image)
{
    QImage indexed(image.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return {};
    constexpr std::size_t kSlots = 1024;
    std::array<QRgb, kSlots> colours{}; // 0 is never a colour here: every pixel is opaque
    std::array<uchar, kSlots> indices{};
    QList<QRgb> table;
    QRgb last = 0;
    uchar lastIndex = 0;
    // Every scanLine() call of a writable image checks whether to detach: take the bits once.
    const int width = image.width();
    const uchar* fromBits = image.constBits();
    uchar* toBits = indexed.bits();
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(fromBits + image.bytesPerLine() * qsizetype{y});
        uchar* to = toBits + indexed.bytesPerLine() * qsizetype{y};
        for (int x = 0; x < width; ++x) {
            const QRgb colour = from[x] | 0xFF000000u;
            if (colour != last) {
                std::size_t slot = (colour * 2654435761u) >> 22;
                while (colours[slot] != 0 && colours[slot] != colour)
                    slot = (slot + 1) % kSlots;
                if (colours[slot] == 0) {
                    if (table.size() == 256)
                        return {};
                    colours[slot] = colour;
                    indices[slot] = static_cast<uchar>(table.size());
                    table.push_back(colour);
                }
                last = colour;
                lastIndex = indices[slot];
            }
            to[x] = lastIndex;
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

} // namespace

bool PngFormat::EncodeFewColours(const QImage& image, QByteArray& bytes, QString& reason)
{
    const QImage indexed = image.format() == QImage::Format_RGB32 ? ToPalette(image) : QImage();
    return Encode(indexed.isNull() ? image : indexed, bytes, reason);
}

bool PngFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files,
                      FormatError& error) const
{
    QByteArray bytes;
    QString reason;
    if (!Encode(LevelPicture::Draw(level, options.look), bytes, reason)) {
        error = FormatError(options.fileName, QStringLiteral("the picture could not be encoded: ") + reason);
        return false;
    }
    files.push_back({options.fileName, bytes});
    return true;
}

} // namespace zunk

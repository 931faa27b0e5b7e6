/*
 * Turns a level into a PNG held in memory: its picture is drawn, encoded into a byte array and, if
 * that succeeds, added to the output files.
 */
#include "formats/PngFormat.h"

#include <QBuffer>
#include <QImageWriter>

#include "formats/LevelPicture.h"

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

bool PngFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files,
                      FormatError& error) const
{
    QByteArray bytes;
    QString reason;
    // A failed encoding returns before push_back, so the list of files stays as the caller passed
    // it.
    if (!Encode(LevelPicture::Draw(level, options.look), bytes, reason)) {
        error = FormatError(options.fileName, QStringLiteral("the picture could not be encoded: ") + reason);
        return false;
    }
    files.push_back({options.fileName, bytes});
    return true;
}

} // namespace zunk

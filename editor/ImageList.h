#pragma once

#include <vector>

#include <QImage>
#include <QStringList>

// An ordered list of 16 x 16 images addressed from 1, loaded from the program's resources.
class ImageList {
public:
    // Loads each path in order; a missing resource becomes a black image, so indices stay right.
    explicit ImageList(const QStringList& paths);

    int Count() const { return static_cast<int>(m_images.size()); }
    // Image `index`, 1..Count().
    const QImage& ListImage(int index) const { return m_images.at(static_cast<std::size_t>(index - 1)); }

private:
    std::vector<QImage> m_images;
};

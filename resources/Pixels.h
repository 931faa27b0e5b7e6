#pragma once

#include <cstdint>
#include <vector>

namespace zunk {

// A colour as 0xAARRGGBB, the layout of a 32-bit pixel in Qt's images, so that a row of either is
// the same bytes.
using Rgb = std::uint32_t;

constexpr int RedOf(Rgb colour)
{
    return static_cast<int>((colour >> 16) & 0xFF);
}
constexpr int GreenOf(Rgb colour)
{
    return static_cast<int>((colour >> 8) & 0xFF);
}
constexpr int BlueOf(Rgb colour)
{
    return static_cast<int>(colour & 0xFF);
}
constexpr Rgb OpaqueRgb(int red, int green, int blue)
{
    return 0xFF000000u | static_cast<Rgb>(red & 0xFF) << 16 | static_cast<Rgb>(green & 0xFF) << 8
           | static_cast<Rgb>(blue & 0xFF);
}

// The pictures zunk-cli draws and writes (tile cells, atlases, tilesets): opaque pixels in rows, no
// more. Qt's image class would do, but it lives in the library of windows and fonts, which a
// command-line program on a server has no use for.
class Pixels {
public:
    Pixels() = default;
    // Every pixel `fill`; a null picture when a side is not positive or there is not enough memory.
    Pixels(int width, int height, Rgb fill = 0xFF000000u);

    bool IsNull() const { return m_pixels.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rgb* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width); }
    const Rgb* Row(int y) const
    {
        return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    }
    Rgb At(int x, int y) const { return Row(y)[x]; }
    void Fill(Rgb colour);

    bool operator==(const Pixels& other) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Rgb> m_pixels;
};

} // namespace zunk

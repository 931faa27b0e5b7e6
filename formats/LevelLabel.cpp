/*
 * Paints a level number onto an image with a built-in bitmap font, each font pixel enlarged to a
 * square of size by size image pixels. Width and Draw lay out the same std::to_string text, so a
 * label can be measured before it is placed. No state is kept between calls.
 */
#include "formats/LevelLabel.h"

#include <array>
#include <cstdint>
#include <string>

namespace zunk {

namespace {

// Rows of each digit, top first; bit 4 is the leftmost pixel.
constexpr std::array<std::array<std::uint8_t, LevelLabel::kDigitHeight>, 10> kGlyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 9
}};

} // namespace

int LevelLabel::Width(int number, int size)
{
    const int digits = static_cast<int>(std::to_string(number).size());
    // Gaps stand only between characters: three digits have two of them.
    return (digits * kDigitWidth + (digits - 1) * kSpacing) * size;
}

void LevelLabel::Draw(QImage& target, int x, int y, int number, int size, QRgb colour)
{
    const std::string digits = std::to_string(number);
    for (std::size_t d = 0; d < digits.size(); ++d) {
        if (digits[d] < '0' || digits[d] > '9')
            continue; // the minus sign of a number no level has
        const auto& glyph = kGlyphs[static_cast<std::size_t>(digits[d] - '0')];
        const int left = x + static_cast<int>(d) * (kDigitWidth + kSpacing) * size;
        for (int row = 0; row < kDigitHeight; ++row) {
            for (int column = 0; column < kDigitWidth; ++column) {
                // Column 0 tests 0x10 and column 4 tests 0x01, so a row of 0x11 paints the two
                // outer pixels.
                if ((glyph[static_cast<std::size_t>(row)] & (0x10 >> column)) == 0)
                    continue;
                for (int py = y + row * size; py < y + (row + 1) * size; ++py) {
                    if (py < 0 || py >= target.height())
                        continue;
                    // Rows are written as QRgb, so the target needs a format of 32 bits a pixel.
                    // The colour replaces what was there, without blending.
                    auto* line = reinterpret_cast<QRgb*>(target.scanLine(py));
                    for (int px = left + column * size; px < left + (column + 1) * size; ++px)
                        if (px >= 0 && px < target.width())
                            line[px] = colour;
                }
            }
        }
    }
}

} // namespace zunk

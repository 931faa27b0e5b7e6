/*
 * Draws a decimal number as blocks of pixels from a table of 5 x 7 glyphs. Draw walks the label's
 * font pixels and asks Lit about each; Lit finds the digit a column falls in and passes the place
 * within it to DigitLit, which reads the table. Nothing is kept between calls.
 */
#include "formats/picture/LevelLabel.h"

#include <array>
#include <cstdint>
#include <string>

namespace zunk {

namespace {

// Rows of each digit, top first; bit 4 is the leftmost pixel.
constexpr std::array<std::array<std::uint8_t, LevelLabel::kDigitHeight>, 16> kGlyphs = {{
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
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, // F
}};

} // namespace

int LevelLabel::Width(int number, int size)
{
    // A minus sign takes a place like a digit. For 12 at size 2 the width is (2 * 5 + 1) * 2 = 22.
    const int digits = static_cast<int>(std::to_string(number).size());
    return (digits * kDigitWidth + (digits - 1) * kSpacing) * size;
}

bool LevelLabel::Lit(int number, int column, int row)
{
    if (row < 0 || row >= kDigitHeight || column < 0)
        return false;
    const std::string digits = std::to_string(number);
    // Each digit takes 6 columns, the last one blank: in 12, column 7 is column 1 of the 2, and
    // column 5 is spacing.
    const auto d = static_cast<std::size_t>(column / (kDigitWidth + kSpacing));
    const int within = column % (kDigitWidth + kSpacing);
    // The minus sign of a number no level has is left blank.
    if (d >= digits.size() || within >= kDigitWidth || digits[d] < '0' || digits[d] > '9')
        return false;
    return DigitLit(digits[d] - '0', within, row);
}

bool LevelLabel::DigitLit(int digit, int column, int row)
{
    // Places outside the glyph are allowed and unlit; CodeTiles relies on this for the border of
    // its box.
    if (digit < 0 || digit >= static_cast<int>(kGlyphs.size()) || column < 0 || column >= kDigitWidth || row < 0
        || row >= kDigitHeight)
        return false;
    // Row 1 of digit 1 is 0x0C, so the masks 0x08 and 0x04 light columns 1 and 2.
    return (kGlyphs[static_cast<std::size_t>(digit)][static_cast<std::size_t>(row)] & (0x10 >> column)) != 0;
}

void LevelLabel::Draw(Pixels& target, int x, int y, int number, int size, Rgb colour)
{
    const int columns = Width(number, 1);
    for (int row = 0; row < kDigitHeight; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Unlit font pixels leave the target as it was, so the background shows through.
            if (!Lit(number, column, row))
                continue;
            for (int py = y + row * size; py < y + (row + 1) * size; ++py) {
                if (py < 0 || py >= target.Height())
                    continue;
                Rgb* line = target.Row(py);
                for (int px = x + column * size; px < x + (column + 1) * size; ++px)
                    if (px >= 0 && px < target.Width())
                        line[px] = colour;
            }
        }
    }
}

} // namespace zunk

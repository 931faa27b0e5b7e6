#pragma once

#include "resources/Pixels.h"

namespace zunk {

// A level's number drawn from a small built-in pixel font of the sixteen hexadecimal digits, so an
// overview picture comes out the same on every machine and needs no font file or display to draw
// its labels (the codes look draws a tile's code with it too).
class LevelLabel {
public:
    static constexpr int kDigitWidth = 5; // font pixels
    static constexpr int kDigitHeight = 7;
    static constexpr int kSpacing = 1;

    // Width and height in target pixels of a number drawn with each font pixel `size` pixels wide.
    static int Width(int number, int size);
    static int Height(int size) { return kDigitHeight * size; }
    // Whether the font pixel in `column` and `row`, counted from the label's top-left corner, is
    // drawn; false between digits and outside the label.
    static bool Lit(int number, int column, int row);
    // Whether the font pixel in `column` and `row` of the glyph of digit 0..15 (A..F from 10) is drawn.
    static bool DigitLit(int digit, int column, int row);
    // Draws the number's digits with their top-left corner at (x, y) of target, clipped to it.
    static void Draw(Pixels& target, int x, int y, int number, int size, Rgb colour);
};

} // namespace zunk

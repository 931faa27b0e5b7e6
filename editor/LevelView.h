#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include <QRect>

#include "editor/PictureBox.h"
#include "input/CellGeometry.h"

// The level view: a picture box whose persistent back buffer holds the drawn grid. Tile copies
// go into the buffer; Show() puts what changed on the screen at once.
class LevelView : public PictureBox {
    Q_OBJECT

public:
    static constexpr int kWidth = zunk::kGridWidth;
    static constexpr int kHeight = zunk::kGridHeight;

    explicit LevelView(QWidget* parent = nullptr);

    // Copies the 16 x 16 pixels at (0, 0) of source's drawing area to (x, y) of the back buffer.
    void CopyCell(const PictureBox& source, int x, int y);
    // A redraw's 672 copies come from the 16 palette boxes: their rows, and the back buffer's, are
    // found once, so that each copy is the rows alone. True when every box is a whole cell of
    // the buffer's format; CopyCode may then be called until any of the boxes or the buffer
    // changes otherwise. (CopyCell checks and looks them up for each cell.)
    bool PrepareCodes(const std::array<PictureBox*, 16>& boxes);
    // Copies a cell of box `code` of the last PrepareCodes to (x, y), a cell's place in the
    // view; the changed area is left to the redraw's InvalidateAll.
    void CopyCode(int code, int x, int y)
    {
        CopyRows(m_bits + qsizetype(y) * m_stride + qsizetype(x) * 4, m_stride, m_codeRows[std::size_t(code)],
                 m_codeStrides[std::size_t(code)]);
    }
    // Repaints, before returning, every part of the screen that differs from the back buffer.
    void Show();
    // Marks the whole back buffer for the next Show().
    void InvalidateAll() { m_dirty = QRect(0, 0, kWidth, kHeight); }

signals:
    // The pointer moved over the view (or anywhere while a button pressed over it is held).
    // buttons: 1 left, 2 right, 4 middle; x, y in drawing-area pixels.
    void MouseMoved(int buttons, int shift, float x, float y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Whether tile's rows may go straight into the back buffer: a whole cell of another image of
    // the buffer's 32-bit format, the buffer at its full size.
    bool TakesRowsOf(const QImage& tile) const;
    // A cell's 16 rows of 32-bit pixels, from one image's rows into another's.
    static void CopyRows(uchar* to, qsizetype stride, const uchar* from, qsizetype fromStride)
    {
        for (int row = 0; row < zunk::kCellSize; ++row, to += stride, from += fromStride)
            std::memcpy(to, from, std::size_t(zunk::kCellSize) * 4);
    }

    QRect m_dirty;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    std::array<const uchar*, 16> m_codeRows{};
    std::array<qsizetype, 16> m_codeStrides{};
};

#pragma once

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
    QRect m_dirty;
};

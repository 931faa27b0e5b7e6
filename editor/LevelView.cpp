#include "editor/LevelView.h"

#include <algorithm>
#include <cstring>

#include <QMouseEvent>

#include "editor/mdl_GDI.h"

namespace {

using zunk::kCellSize;

// The button set of a move has the bits 1 left, 2 right and 4 middle only: back, forward and
// any further buttons are not in it, so holding one of them does not stop a left-button drag.
int ButtonSet(Qt::MouseButtons buttons)
{
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0)
           | (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

int ShiftSet(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
           | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

} // namespace

LevelView::LevelView(QWidget* parent) : PictureBox(0, QSize(kWidth, kHeight), parent)
{
    setMouseTracking(true);
}

void LevelView::CopyCell(const PictureBox& source, int x, int y)
{
    const QImage& tile = source.Surface();
    QImage& surface = Surface();
    // Every copy of a paint (and of a redraw whose boxes PrepareCodes refused): a whole cell inside the view from
    // another box of the same 32-bit format. Its rows go straight across, without the general copy's clipping and
    // checks, which cost more than the 16 rows.
    const bool inside = unsigned(x) <= unsigned(kWidth - kCellSize) && unsigned(y) <= unsigned(kHeight - kCellSize);
    if (inside && TakesRowsOf(tile)) {
        const qsizetype stride = surface.bytesPerLine();
        CopyRows(surface.bits() + qsizetype(y) * stride + qsizetype(x) * 4, stride, tile.constBits(),
                 tile.bytesPerLine());
    } else {
        BitBlt(surface, x, y, kCellSize, kCellSize, tile, 0, 0, SRCCOPY);
    }
    // The changed area grows by plain integer bounds: a redraw adds 672 cells to it.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = static_cast<int>(std::min<long long>(x + 0LL + kCellSize, kWidth));
    const int bottom = static_cast<int>(std::min<long long>(y + 0LL + kCellSize, kHeight));
    if (left >= right || top >= bottom)
        return;
    if (m_dirty.isEmpty()) {
        m_dirty.setCoords(left, top, right - 1, bottom - 1);
    } else {
        m_dirty.setCoords(std::min(m_dirty.left(), left), std::min(m_dirty.top(), top),
                          std::max(m_dirty.right(), right - 1), std::max(m_dirty.bottom(), bottom - 1));
    }
}

bool LevelView::TakesRowsOf(const QImage& tile) const
{
    const QImage& surface = Surface();
    return &tile != &surface && surface.size() == QSize(kWidth, kHeight) && surface.depth() == 32
           && tile.format() == surface.format() && tile.size().expandedTo(QSize(kCellSize, kCellSize)) == tile.size();
}

bool LevelView::PrepareCodes(const std::array<PictureBox*, 16>& boxes)
{
    QImage& surface = Surface();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const QImage& tile = boxes[k]->Surface();
        if (!TakesRowsOf(tile))
            return false;
        m_codeRows[k] = tile.constBits();
        m_codeStrides[k] = tile.bytesPerLine();
    }
    m_bits = surface.bits();
    m_stride = surface.bytesPerLine();
    return true;
}

void LevelView::Show()
{
    if (m_dirty.isEmpty())
        return;
    const QRect area = m_dirty.translated(kBorder, kBorder);
    m_dirty = QRect();
    repaint(area);
}

void LevelView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position() - QPointF(kBorder, kBorder);
    emit MouseMoved(ButtonSet(event->buttons()), ShiftSet(event->modifiers()), static_cast<float>(p.x()),
                    static_cast<float>(p.y()));
    PictureBox::mouseMoveEvent(event);
}

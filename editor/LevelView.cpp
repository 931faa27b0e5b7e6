#include "editor/LevelView.h"

#include <QMouseEvent>

#include "editor/mdl_GDI.h"

namespace {

constexpr int kCell = 16;

int ButtonSet(Qt::MouseButtons buttons)
{
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0)
        | (buttons.testFlag(Qt::MiddleButton) ? 4 : 0)
        | (buttons & ~(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton) ? 8 : 0);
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
    BitBlt(Surface(), x, y, kCell, kCell, source.Surface(), 0, 0, SRCCOPY);
    m_dirty |= QRect(x, y, kCell, kCell) & QRect(0, 0, kWidth, kHeight);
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

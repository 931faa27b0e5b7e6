/*
 * Shows a framed image and turns a left press and release on it into one click signal. SetPicture
 * changes the image and schedules a paint, and paintEvent copies out just the exposed part. The
 * press handler sets a flag that the release handler tests and then clears.
 */
#include "editor/PictureBox.h"

#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

PictureBox::PictureBox(int index, QSize drawingArea, QWidget* parent)
    : QFrame(parent), m_index(index), m_surface(drawingArea, QImage::Format_RGB32)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorder);
    setFixedSize(drawingArea + QSize(2 * kBorder, 2 * kBorder));
    setFocusPolicy(Qt::TabFocus);
    // Qt no longer erases the background, so paintEvent must cover each exposed pixel, border
    // included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.fill(palette().color(QPalette::Button));
}

void PictureBox::SetPicture(const QImage& picture)
{
    if (picture.size() == m_surface.size() && picture.format() == m_surface.format()) {
        m_surface = picture; // shared, not copied: the image list keeps the pixels
    } else {
        // A smaller picture leaves the pixels beyond its edges as they were.
        QPainter painter(&m_surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // Widget pixel (2, 2) is image pixel (0, 0), hence the shift back by the area's corner.
    const QRect exposed = event->rect() & area;
    if (!exposed.isEmpty())
        painter.drawImage(exposed.topLeft(), m_surface, exposed.translated(-area.topLeft()));
    if (!area.contains(event->rect()))
        drawFrame(&painter);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressedHere = true;
    QFrame::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Tested in floating point: a sent event may carry NaN or a value no int holds.
    const QPointF at = event->position();
    const bool click = event->button() == Qt::LeftButton && m_leftPressedHere && std::isfinite(at.x())
                       && std::isfinite(at.y()) && QRectF(rect()).contains(at);
    if (event->button() == Qt::LeftButton)
        m_leftPressedHere = false;
    QFrame::mouseReleaseEvent(event);
    if (click)
        emit Clicked(m_index);
}

#pragma once

#include <functional>

#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zunk::floors {

// A picture box as plain Qt makes one: a 2-pixel sunken frame around an image that painting
// copies out. Pointer events go to the handlers given, in drawing-area pixels.
class FloorBox : public QFrame {
public:
    static constexpr int kBorder = 2;
    using Handler = std::function<void(QMouseEvent*, QPoint)>;

    FloorBox(QSize drawingArea, QWidget* parent) : QFrame(parent), m_surface(drawingArea, QImage::Format_RGB32)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(kBorder);
        setFixedSize(drawingArea + QSize(2 * kBorder, 2 * kBorder));
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_surface.fill(palette().color(QPalette::Button));
    }

    QImage& Surface() { return m_surface; }
    // Repaints, before returning, the drawing-area rectangle given.
    void Show(const QRect& area) { repaint(area.translated(kBorder, kBorder)); }

    Handler onPress;
    Handler onMove;
    Handler onRelease;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QRect exposed = event->rect() & area;
        if (!exposed.isEmpty())
            painter.drawImage(exposed.topLeft(), m_surface, exposed.translated(-area.topLeft()));
        if (!area.contains(event->rect()))
            drawFrame(&painter);
    }
    void mousePressEvent(QMouseEvent* event) override { Send(onPress, event); }
    void mouseMoveEvent(QMouseEvent* event) override { Send(onMove, event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Send(onRelease, event); }

private:
    void Send(const Handler& handler, QMouseEvent* event)
    {
        if (handler)
            handler(event, event->position().toPoint() - QPoint(kBorder, kBorder));
    }

    QImage m_surface;
};

} // namespace zunk::floors

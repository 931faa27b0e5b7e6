// The real-screen floor in Qt: a back buffer copied out on paint, cells and whole pictures
// copied into it with memcpy and shown with repaint(), nothing else. Argument: x,y of the window.

#include <cstring>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "bench/floors/FloorLayout.h"

using namespace zunk::floors;

namespace {

// Keeps the picture in an RGB32 back buffer and copies the exposed part of it to the window on
// each paint. Mouse input changes the buffer first and then calls repaint() for just the changed
// rectangle, so paintEvent draws nothing but the buffer and the plain strip below it. A left click
// on the picture puts a tile in a cell, a click on the strip swaps the whole picture, and a left
// drag copies tile 0 along the pointer.
class FloorView : public QWidget {
public:
    FloorView() : m_buffer(kViewWidth, kViewHeight, QImage::Format_RGB32)
    {
        // Qt then does not clear the background before a paint, so paintEvent has to cover every
        // exposed pixel itself: the buffer above, the strip below.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("Qt floor view"));
        setFixedSize(kViewWidth, kViewHeight + kStripHeight);
        for (int t = 0; t < 2; ++t)
            m_tiles[t] = Tile(t);
        for (int p = 0; p < 2; ++p)
            m_pictures[p] = Picture(p);
        ShowPicture(0);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect exposed = event->rect() & m_buffer.rect();
        if (!exposed.isEmpty())
            painter.drawImage(exposed.topLeft(), m_buffer, exposed);
        const QRect strip(0, kViewHeight, kViewWidth, kStripHeight);
        if (event->rect().intersects(strip))
            painter.fillRect(strip, QColor(0xc0, 0xc0, 0xc0));
    }
    void mousePressEvent(QMouseEvent*) override { m_dragged = false; }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        m_dragged = true;
        CopyTile(0, event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A drag has already drawn its cells, so the release that ends it must not toggle one.
        if (event->button() != Qt::LeftButton || m_dragged)
            return;
        const QPoint at = event->position().toPoint();
        if (at.y() >= kViewHeight) {
            m_look ^= 1;
            ShowPicture(m_look);
            repaint(m_buffer.rect());
        } else {
            // One toggle serves the whole view: the first click puts tile 1, the next tile 0,
            // whichever cell is hit.
            m_toggle ^= 1;
            CopyTile(m_toggle, at);
        }
    }

private:
    // One copy does for all rows because an RGB32 line is exactly kViewWidth * 4 bytes, without
    // padding.
    void ShowPicture(int p) { std::memcpy(m_buffer.bits(), m_pictures[p].data(), m_pictures[p].size() * 4); }
    void CopyTile(int t, QPoint at)
    {
        const int x = Snap(at.x());
        const int y = Snap(at.y());
        if (x + kCell > kViewWidth || y + kCell > kViewHeight)
            return;
        const qsizetype stride = m_buffer.bytesPerLine();
        uchar* to = m_buffer.bits() + y * stride + x * 4;
        for (int row = 0; row < kCell; ++row)
            std::memcpy(to + row * stride, m_tiles[t].data() + row * kCell, kCell * 4);
        repaint(QRect(x, y, kCell, kCell));
    }

    QImage m_buffer;
    std::vector<std::uint32_t> m_tiles[2];
    std::vector<std::uint32_t> m_pictures[2];
    int m_look = 0;
    int m_toggle = 0;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FloorView view;
    int x = 0;
    int y = 0;
    if (argc > 1)
        std::sscanf(argv[1], "%d,%d", &x, &y);
    view.move(x, y);
    view.show();
    return app.exec();
}

#pragma once

#include <QFrame>
#include <QImage>

// A picture box: a 2-pixel sunken border around a drawing area whose pixels live in a persistent
// image. Painting only copies that image out; drawing goes into it. Carries an index so a column
// of boxes can share one click handler.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    static constexpr int kBorder = 2;

    // A box whose drawing area is width x height pixels.
    PictureBox(int index, QSize drawingArea, QWidget* parent = nullptr);

    int Index() const { return m_index; }
    // Puts a picture at the top-left corner of the drawing area.
    void SetPicture(const QImage& picture);
    // The drawing area's pixels: the source of tile copies, and what the screen shows.
    const QImage& Surface() const { return m_surface; }
    QImage& Surface() { return m_surface; }
    // Screen position of a drawing-area pixel, relative to this widget.
    static QPoint ToWidget(QPoint drawingPoint) { return drawingPoint + QPoint(kBorder, kBorder); }

signals:
    // Left button pressed and released over the box.
    void Clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_index;
    QImage m_surface;
    bool m_leftPressedHere = false;
};

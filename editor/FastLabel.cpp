#include "editor/FastLabel.h"

#include <QPainter>

FastLabel::FastLabel(QWidget* parent) : QWidget(parent) {}

void FastLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void FastLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int y = metrics.ascent();
    for (QString line : m_text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}

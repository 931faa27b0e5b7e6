#include "editor/ScaledTextStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

#include "editor/DeviceFont.h"

namespace {

qreal Ratio(const QPainter* painter)
{
    return painter->device() ? painter->device()->devicePixelRatio() : 1;
}

QRect DeviceRect(const QRect& rect, qreal ratio)
{
    const int left = qRound(rect.left() * ratio);
    const int top = qRound(rect.top() * ratio);
    return {left, top, qRound((rect.left() + rect.width()) * ratio) - left,
            qRound((rect.top() + rect.height()) * ratio) - top};
}

// Paints in device pixels with the device's font until it goes out of scope.
class DevicePixels {
public:
    DevicePixels(QPainter* painter, qreal ratio) : m_painter(painter)
    {
        const int dpi = painter->device()->logicalDpiY();
        m_painter->save();
        m_painter->scale(1 / ratio, 1 / ratio);
        m_painter->setFont(DeviceFont(m_painter->font(), ratio, dpi));
    }
    ~DevicePixels() { m_painter->restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QPainter* m_painter;
};

} // namespace

void ScaledTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                   bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    const qreal ratio = Ratio(painter);
    if (text.isEmpty() || ratio == 1) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const DevicePixels device(painter, ratio);
    QProxyStyle::drawItemText(painter, DeviceRect(rect, ratio), flags, palette, enabled, text, textRole);
}

void ScaledTextStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // Menu items draw their captions themselves: the whole item is drawn in device pixels, its
    // rectangle, font and columns scaled alike (the style's few pixels of margin stay as they are,
    // so a caption sits a pixel or two further left than unscaled).
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const qreal ratio = Ratio(painter);
    if ((element != CE_MenuBarItem && element != CE_MenuItem) || !item || ratio == 1) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem scaled = *item;
    scaled.rect = DeviceRect(item->rect, ratio);
    scaled.font = DeviceFont(item->font, ratio, painter->device()->logicalDpiY());
    scaled.fontMetrics = QFontMetrics(scaled.font);
    scaled.maxIconWidth = qRound(item->maxIconWidth * ratio);
    scaled.reservedShortcutWidth = qRound(item->reservedShortcutWidth * ratio);
    painter->save();
    painter->scale(1 / ratio, 1 / ratio);
    painter->setFont(scaled.font);
    QProxyStyle::drawControl(element, &scaled, painter, widget);
    painter->restore();
}

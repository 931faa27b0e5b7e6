#pragma once

#include <QProxyStyle>

// The platform's style, with captions (labels, buttons, the check box, the menus) laid out and
// drawn in device pixels with the font at the device's size (see DeviceFont) whenever the device
// pixel ratio is not 1, so their letters keep their spacing at 125 % and 150 %. Only how the text
// is drawn changes: every rectangle is the one the platform's style is given.
class ScaledTextStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

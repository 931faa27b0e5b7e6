#pragma once

#include <QAccessibleWidget>

class FastLabel;

// What a screen reader learns of a FastLabel: static text whose name and value are the label's
// text, as a QLabel would report them. FastLabel draws its own glyphs, so Qt cannot find the text.
class FastLabelAccessible : public QAccessibleWidget {
public:
    explicit FastLabelAccessible(FastLabel* label);

    QString text(QAccessible::Text t) const override;

    // Installs the factory that gives every FastLabel this interface; safe to call repeatedly.
    static void Install();
};

/*
 * Gives assistive technology the text of a FastLabel: a factory registered with Qt matches the
 * class name and builds the interface that answers from the label's current text.
 */
#include "editor/FastLabelAccessible.h"

#include <QAccessible>

#include "editor/FastLabel.h"

namespace {

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("FastLabel") && object && object->isWidgetType())
        return new FastLabelAccessible(static_cast<FastLabel*>(object));
    // Null leaves the object to Qt's other factories, so other widgets keep their usual interface.
    return nullptr;
}

} // namespace

FastLabelAccessible::FastLabelAccessible(FastLabel* label) : QAccessibleWidget(label, QAccessible::StaticText)
{}

QString FastLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name || t == QAccessible::Value)
        return static_cast<const FastLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
}

void FastLabelAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&MakeInterface);
        return true;
    }();
    (void)installed;
}

#include "about/PlainMessageBox.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStyle>

#include "about/AnswerRequired.h"

namespace zunk {

namespace {

// The box sizes itself to its text and buttons; a short text leaves the title bar too narrow
// for the caption beside the window manager's icon and buttons, and the manager cuts it
// ("ZUNK...ave ?"). Room for the caption in bold, as title bars draw it, and for about six
// title-bar buttons' worth of icon, buttons and padding.
void MakeRoomForCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int button = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 6 * button;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void SetUp(QMessageBox& box, QMessageBox::StandardButton defaultButton)
{
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    MakeRoomForCaption(box);
}

} // namespace

QMessageBox::StandardButton ShowPlainMessageBox(QWidget* parent, const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? QString::fromLatin1(kApplicationTitle) : caption, text,
                    buttons, parent);
    SetUp(box, defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton AskPlainQuestion(QWidget* parent, const QString& caption, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? QString::fromLatin1(kApplicationTitle) : caption, text,
                    buttons, parent);
    box.setWindowFlags((box.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                       & ~Qt::WindowCloseButtonHint);
    SetUp(box, defaultButton);
    AnswerRequired answerRequired;
    box.installEventFilter(&answerRequired);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace zunk

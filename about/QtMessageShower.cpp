#include "about/QtMessageShower.h"

#include <QMessageBox>
#include <QString>

namespace zunk {

void QtMessageShower::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), QString::fromStdString(text),
                    QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace zunk

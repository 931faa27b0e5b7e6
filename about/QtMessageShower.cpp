/*
 * Forwards the text to ShowPlainMessageBox with an empty caption, which selects the application
 * title.
 */
#include "about/QtMessageShower.h"

#include <QMessageBox>
#include <QString>

#include "about/PlainMessageBox.h"

namespace zunk {

void QtMessageShower::ShowMessage(const std::string& text)
{
    ShowPlainMessageBox(m_parent, QString(), QString::fromStdString(text), QMessageBox::Ok);
}

} // namespace zunk

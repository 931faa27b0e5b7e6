/*
 * Forwards each of the main window's prompts to a zunk function that runs the dialog, and touches
 * no member state.
 */
#include "editor/QtUserPrompts.h"

#include <QMessageBox>
#include <QPushButton>

#include "about/PlainMessageBox.h"
#include "editor/OpenFileDialog.h"

std::optional<QString> QtUserPrompts::ChooseOpenFile(QWidget* parent, const QString& filterDescription,
                                                     const QString& filterPatterns, const QString& lastName)
{
    // Nothing comes back on cancel, and with Qt's dialog also when the chosen name fails
    // NamesExactlyOneFile.
    return zunk::ChooseFileToOpen(parent, filterDescription, filterPatterns, lastName);
}

void QtUserPrompts::ShowMessage(QWidget* parent, const QString& caption, const QString& text)
{
    zunk::ShowPlainMessageBox(parent, caption, text, QMessageBox::Ok);
}

bool QtUserPrompts::AskYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    // Comparing with Yes turns No, or any other result, into false.
    return zunk::AskPlainQuestion(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

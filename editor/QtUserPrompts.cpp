#include "editor/QtUserPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "about/PlainMessageBox.h"
#include "editor/ExactFileName.h"
#include "editor/NameOnlyIconProvider.h"

std::optional<QString> QtUserPrompts::ChooseOpenFile(QWidget* parent, const QString& filterDescription,
                                                     const QString& filterPatterns, const QString& lastName)
{
    // Qt's own dialog, so that the filter matches every letter case and shows only its description.
    // Outlives the dialog, and is set before the dialog lists anything: Qt's default provider
    // reads files to tell their type.
    NameOnlyIconProvider icons;
    QFileDialog dialog(parent);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setIconProvider(&icons);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filterDescription + QStringLiteral(" (") + filterPatterns + QLatin1Char(')'));
    if (!lastName.isEmpty())
        dialog.selectFile(lastName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // A name the dialog could only show lossily may lead to another file than the one chosen;
    // it ends the command as a cancel does, before anything is opened.
    if (!NamesExactlyOneFile(chosen))
        return std::nullopt;
    return chosen;
}

void QtUserPrompts::ShowMessage(QWidget* parent, const QString& caption, const QString& text)
{
    zunk::ShowPlainMessageBox(parent, caption, text, QMessageBox::Ok);
}

bool QtUserPrompts::AskYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return zunk::AskPlainQuestion(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

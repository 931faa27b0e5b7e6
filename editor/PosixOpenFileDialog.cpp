#include "editor/OpenFileDialog.h"

#include <malloc.h>

#include <QFileDialog>
#include <QPixmapCache>
#include <QSettings>
#include <QThreadPool>

#include "editor/ExactFileName.h"
#include "editor/NameOnlyIconProvider.h"

namespace zunk {

namespace {

// Qt's file dialog reads a history and its layout from QtProject.conf in the user's settings
// folder and writes them back when it closes. ZUNK leaves nothing behind, so that file is looked
// for in a folder no one can make: every read finds nothing, every write fails unseen.
void KeepDialogSettingsNowhere()
{
    static const bool once = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)once;
}

// The dialog's directory listing leaves idle threads in Qt's shared pool (they would linger for
// half a minute, each with its own heap arena), its style's pixmaps (header sections, icons) in the
// shared pixmap cache, and megabytes of freed heap that the allocator keeps for later: the editor
// never needs them again (the main window's few cached pixmaps are remade at its next paint), so
// all go back to the system at once.
void ReturnWhatTheDialogLeft()
{
    QThreadPool::globalInstance()->waitForDone(100);
    QPixmapCache::clear();
    malloc_trim(0);
}

// The file chosen in Qt's own dialog, so that the filter matches every letter case and shows only
// its description.
std::optional<QString> RunDialog(QWidget* parent, const QString& filterDescription, const QString& filterPatterns,
                                 const QString& lastName)
{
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
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filterDescription,
                                        const QString& filterPatterns, const QString& lastName)
{
    KeepDialogSettingsNowhere();
    const auto chosen = RunDialog(parent, filterDescription, filterPatterns, lastName);
    ReturnWhatTheDialogLeft();
    // A name the dialog could only show lossily may lead to another file than the one chosen;
    // it ends the command as a cancel does, before anything is opened.
    if (!chosen || !NamesExactlyOneFile(*chosen))
        return std::nullopt;
    return chosen;
}

} // namespace zunk

#include "editor/OpenFileDialog.h"

#include <string>
#include <vector>

#include <QDir>
#include <QRegularExpression>
#include <QWidget>

#include <windows.h>

#include <commdlg.h>

namespace zunk {

namespace {

// Windows matches a filter in any letter case itself: "*.[nN][eE][sS]" is "*.nes" there.
QString WindowsPattern(QString patterns)
{
    static const QRegularExpression letterCases(QStringLiteral("\\[(\\w)\\w\\]"));
    return patterns.replace(letterCases, QStringLiteral("\\1")).toLower();
}

} // namespace

std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filterDescription,
                                        const QString& filterPatterns, const QString& lastName)
{
    // Description and patterns, each ended by a NUL, and one more NUL after the last pair.
    std::wstring filter = filterDescription.toStdWString();
    filter.push_back(L'\0');
    filter += WindowsPattern(filterPatterns).toStdWString();
    filter.push_back(L'\0');
    filter.push_back(L'\0');

    // Room for the longest path Windows knows; the name chosen last is offered again.
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring offered = QDir::toNativeSeparators(lastName).toStdWString();
    if (offered.size() < file.size())
        offered.copy(file.data(), offered.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    // The working folder stays where it was, and the choice is not added to the recent files.
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    if (!::GetOpenFileNameW(&dialog))
        return std::nullopt;
    return QDir::fromNativeSeparators(QString::fromWCharArray(file.data()));
}

} // namespace zunk

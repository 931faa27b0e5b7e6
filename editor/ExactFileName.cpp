#include "editor/ExactFileName.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#if !defined(_WIN32)
#include <dirent.h>
#endif

namespace {

#if !defined(_WIN32)
// Whether folder holds an entry of exactly the bytes `name`, and no other entry whose name
// decodes to the same text.
bool OnlyEntryOfItsText(const QByteArray& folder, const QByteArray& name)
{
    const QString text = QFile::decodeName(name);
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return false; // a folder that may be passed through but not listed: the name cannot be told apart

    bool exact = false;
    int sameText = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName == name)
            exact = true;
        if (QFile::decodeName(entryName) == text)
            ++sameText;
    }
    ::closedir(dir);
    return exact && sameText == 1;
}
#endif

} // namespace

bool NamesExactlyOneFile(const QString& path)
{
#if defined(_WIN32)
    // Windows names are UTF-16 text already: what the dialog shows is what is opened.
    (void)path;
    return true;
#else
    // Only a part that the dialog decoded lossily (it holds U+FFFD) can stand for another name
    // than the one chosen; every other part is left to the file system, which may match names
    // in another letter case (vfat, exFAT, CIFS, casefolded ext4) without listing them so.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QByteArray folder;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray name = QFile::encodeName(part);
        if (part.contains(QChar::ReplacementCharacter) && !OnlyEntryOfItsText(folder, name))
            return false;
        folder += '/' + name;
    }
    return !folder.isEmpty();
#endif
}

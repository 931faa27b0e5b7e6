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
    if (!dir) {
        // A folder that may be passed through but not listed: only a name that no lossy
        // decoding can have made is taken on trust.
        return !text.contains(QChar::ReplacementCharacter);
    }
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
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QByteArray folder;
    for (const QByteArray& part : bytes.split('/')) {
        if (part.isEmpty())
            continue;
        if (!OnlyEntryOfItsText(folder, part))
            return false;
        folder += '/' + part;
    }
    return !folder.isEmpty();
#endif
}

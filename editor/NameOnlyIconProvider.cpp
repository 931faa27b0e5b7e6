#include "editor/NameOnlyIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    // QFileInfo's kind comes from stat(), which never opens the file.
    if (info.isRoot())
        return icon(QAbstractFileIconProvider::Drive);
    if (info.isDir())
        return icon(QAbstractFileIconProvider::Folder);
    return icon(QAbstractFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    if (!info.isFile())
        return QStringLiteral("File");
    // The name's extension only: MatchExtension never reads the contents.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

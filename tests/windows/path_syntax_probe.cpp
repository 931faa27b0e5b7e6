// Reads lines "kind<TAB>argument[<TAB>argument]" and prints what zunk-cli's Windows half of
// PathSyntax makes of each, one line each, for path_syntax.sh to compare with its table.
#include <iostream>
#include <string>

#include <QStringList>

#include "files/PathSyntax.h"

using namespace zunk;

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList fields = QString::fromStdString(line).split(QLatin1Char('\t'));
        const QString& kind = fields[0];
        const QString argument = fields.value(1);
        QString result;
        if (kind == QLatin1String("split"))
            result = QStringLiteral("%1 | %2 | %3 | %4")
                         .arg(FolderOfLastPart(argument), argument.mid(LastPartStart(argument)))
                         .arg(PathRootLength(argument))
                         .arg(EndsInPathSeparator(argument) ? QStringLiteral("ends") : QStringLiteral("-"));
        else if (kind == QLatin1String("join"))
            result =
                QStringLiteral("%1 | %2").arg(JoinPath(argument, fields.value(2)), WithoutTrailingSeparator(argument));
        else if (kind == QLatin1String("device"))
            result = NamesDevice(argument) ? QStringLiteral("device") : QStringLiteral("-");
        else if (kind == QLatin1String("help"))
            result = IsSystemHelpSwitch(argument.toStdString()) ? QStringLiteral("help") : QStringLiteral("-");
        std::cout << result.toStdString() << '\n';
    }
    return 0;
}

#include "cli/Arguments.h"

#include <QFile>

#include "cli/CommandFailure.h"
#include "cli/LevelList.h"

namespace zunk::cli {

QString PathArgument(const std::string& argument)
{
    return QFile::decodeName(QByteArray::fromStdString(argument));
}

std::vector<int> LevelsArgument(const std::string& argument)
{
    std::vector<int> levels;
    std::string error;
    if (!ParseLevelList(argument, levels, error))
        throw CommandFailure(QString(), QStringLiteral("levels: ") + QString::fromStdString(error));
    return levels;
}

QString LevelBaseName(int level)
{
    return QStringLiteral("level-%1").arg(level, 3, 10, QLatin1Char('0'));
}

} // namespace zunk::cli

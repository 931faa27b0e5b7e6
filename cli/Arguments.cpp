#include "cli/Arguments.h"

#include <QFile>

#include "cli/CommandFailure.h"
#include "cli/LevelList.h"

namespace zunk::cli {

namespace {

// The bytes of a name as a message can show them: printable ASCII as it is, any other byte as \xNN.
QString ShownBytes(const QByteArray& bytes)
{
    QString shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

} // namespace

TileLook LookArgument(const std::string& look, bool symbols)
{
    TileLook chosen = symbols ? TileLook::Symbols : TileLook::Plain;
    if (look == "plain")
        chosen = TileLook::Plain;
    else if (look == "symbols")
        chosen = TileLook::Symbols;
    else if (look == "codes")
        chosen = TileLook::Codes;
    else if (!look.empty())
        throw CommandFailure(
            QStringLiteral("--look"),
            QStringLiteral("'%1' is not a look; choose plain, symbols or codes").arg(QString::fromStdString(look)));
    if (symbols && chosen != TileLook::Symbols)
        throw CommandFailure(QStringLiteral("--symbols"),
                             QStringLiteral("means --look symbols, which --look %1 contradicts; give one of them")
                                 .arg(QString::fromStdString(look)));
    return chosen;
}

QString PathArgument(const std::string& argument)
{
    // Every file is then reached through this text: a name that does not come back as the same
    // bytes would reach another file (a look-alike with U+FFFD in it), so it is refused instead.
    const QByteArray bytes = QByteArray::fromStdString(argument);
    const QString path = QFile::decodeName(bytes);
    if (QFile::encodeName(path) != bytes)
        throw CommandFailure(ShownBytes(bytes), QStringLiteral("the name is not valid in the system's encoding of file "
                                                               "names (UTF-8), so zunk-cli cannot be sure to reach "
                                                               "this very file; rename it"));
    return path;
}

std::vector<int> LevelsArgument(const std::string& argument)
{
    return ParseLevelList(argument);
}

QString LevelBaseName(int level)
{
    return QStringLiteral("level-%1").arg(level, 3, 10, QLatin1Char('0'));
}

} // namespace zunk::cli

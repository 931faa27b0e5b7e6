#include "cli/Messages.h"

namespace zunk::cli {

void Print(std::ostream& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    out.write(bytes.constData(), bytes.size());
}

void PrintMessage(std::ostream& err, const QString& message)
{
    // Every message may quote a name or an argument: escaped here, once for all of them (escaping
    // what is escaped already changes nothing).
    Print(err, QStringLiteral("zunk-cli: ") + FormatError::Escaped(message) + QLatin1Char('\n'));
    err.flush();
}

void PrintError(std::ostream& err, const FormatError& error)
{
    PrintMessage(err, error.ToString());
    for (const FormatError& more : error.More())
        PrintMessage(err, more.ToString());
}

} // namespace zunk::cli

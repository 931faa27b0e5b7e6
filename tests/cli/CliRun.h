#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "RomFixture.h"
#include "cli/CommandLine.h"

namespace zunk::test {

// What one in-process run of zunk-cli left: its exit code and both streams.
struct CliResult {
    int code = -1;
    QByteArray out;
    QString err;
};

// An argument's bytes: UTF-8, with "@xNN" standing for the byte NN (a name that is no UTF-8).
inline std::string ArgumentBytes(const QString& argument)
{
    QByteArray bytes = argument.toUtf8();
    for (qsizetype at = bytes.indexOf("@x"); at >= 0 && at + 4 <= bytes.size(); at = bytes.indexOf("@x", at + 1)) {
        bool ok = false;
        const int value = bytes.mid(at + 2, 2).toInt(&ok, 16);
        if (ok)
            bytes.replace(at, 4, QByteArray(1, static_cast<char>(value)));
    }
    return bytes.toStdString();
}

// Runs zunk-cli with these arguments (without the program's name), as main would, its results
// going to out (the result's own out stays empty).
inline CliResult RunCliTo(const QStringList& arguments, std::ostream& out)
{
    std::vector<std::string> storage{"zunk-cli"};
    for (const QString& a : arguments)
        storage.push_back(ArgumentBytes(a));
    std::vector<const char*> argv;
    for (const std::string& s : storage)
        argv.push_back(s.c_str());
    std::ostringstream err;
    cli::CommandContext context{out, err};
    CliResult result;
    result.code = cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), context);
    result.err = QString::fromStdString(err.str());
    return result;
}

// Runs zunk-cli with these arguments (without the program's name), as main would.
inline CliResult RunCli(const QStringList& arguments)
{
    std::ostringstream out;
    CliResult result = RunCliTo(arguments, out);
    result.out = QByteArray::fromStdString(out.str());
    return result;
}

// "@rom", "@dir" and "@out" in an argument or an expected text stand for the fixture's ROM
// (game.nes) and its folders in and out: a table of cases names them before the fixture is made.
inline QString Arg(QString text, const RomFixture& f)
{
    text.replace(QLatin1String("@rom"), f.Path(QStringLiteral("game.nes")));
    text.replace(QLatin1String("@dir"), f.Path(QStringLiteral("in")));
    text.replace(QLatin1String("@out"), f.Path(QStringLiteral("out")));
    return text;
}

inline QStringList Args(const QStringList& arguments, const RomFixture& f)
{
    QStringList result;
    for (const QString& a : arguments)
        result << Arg(a, f);
    return result;
}

} // namespace zunk::test

// The floor of zunk-cli's whole-process figures: linked with the same libraries (Qt Core,
// zlib, Zstandard, CLI11, the level and formats libraries), it reads its command line with CLI11
// as the tool does, touches each library once so every one is loaded and bound, and exits.
// Whatever a command costs beyond this is its own work.
//
// Usage: zunk_floor_cli [--exit N] [--read FILE]... [anything...]  exits with N (default 0), so it
// can stand beside a command whose expected status is 1 (a diff that finds differences); each
// FILE is read whole first, a plain read of the bytes a command reads. Each --parse FILE is read
// whole and then through Qt's XML reader, token by token to its end and nothing kept: the least a
// map reader built on that reader does.
#include <CLI/CLI.hpp>

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>

#include <zlib.h>
#include <zstd.h>

#include "level/Level.h"

int main(int argc, char** argv)
{
    CLI::App app("Starts and exits, as zunk-cli does with no work to do.", "zunk_floor_cli");
    int exitCode = 0;
    app.add_option("--exit", exitCode, "Status to exit with");
    std::vector<std::string> reads;
    app.add_option("--read", reads, "A file to read whole");
    std::vector<std::string> parses;
    app.add_option("--parse", parses, "An XML file to read whole and through Qt's XML reader");
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);

    qsizetype read = 0;
    for (const std::string& path : reads) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return 3;
        read += file.readAll().count('\n');
    }
    for (const std::string& path : parses) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return 3;
        QXmlStreamReader xml(file.readAll());
        while (!xml.atEnd())
            read += xml.readNext();
        if (xml.hasError())
            return 4;
    }

    // One call into each shared library, so none is skipped by the loader or left unbound.
    const zunk::Level level(1);
    const zunk::Level::Packed packed = level.ToPacked();
    const uLong crc = crc32(0L, packed.data(), static_cast<uInt>(packed.size()));
    const QByteArray bytes =
        QByteArray::number(static_cast<qulonglong>(crc) + ZSTD_versionNumber() + static_cast<qulonglong>(read));
    return bytes.isEmpty() ? 2 : exitCode;
}

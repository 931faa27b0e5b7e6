// The floor of zunk-cli's whole-process figures: linked with the same libraries (Qt Core and Gui,
// zlib, Zstandard, CLI11, the level and formats libraries), it reads its command line with CLI11
// as the tool does, touches each library once so every one is loaded and bound, and exits.
// Whatever a command costs beyond this is its own work.
//
// Usage: zunk_floor_cli [--exit N] [anything...]  exits with N (default 0), so it can stand beside
// a command whose expected status is 1 (a diff that finds differences).
#include <CLI/CLI.hpp>

#include <QByteArray>
#include <QImage>

#include <zlib.h>
#include <zstd.h>

#include "formats/Level.h"

int main(int argc, char** argv)
{
    CLI::App app("Starts and exits, as zunk-cli does with no work to do.", "zunk_floor_cli");
    int exitCode = 0;
    app.add_option("--exit", exitCode, "Status to exit with");
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);

    // One call into each shared library, so none is skipped by the loader or left unbound.
    const zunk::Level level(1);
    const zunk::Level::Packed packed = level.ToPacked();
    const uLong crc = crc32(0L, packed.data(), static_cast<uInt>(packed.size()));
    const QImage image(1, 1, QImage::Format_RGB32);
    const QByteArray bytes = QByteArray::number(static_cast<qulonglong>(crc) + ZSTD_versionNumber());
    return image.isNull() || bytes.isEmpty() ? 2 : exitCode;
}

/*
 * Reports what can be learnt of a ROM file without changing it. Gather opens the file, reads its
 * header, computes the checksums and counts the levels, and leaves all of it in a RomFacts. AsText
 * and AsJson then render that same structure and never touch the file, so a new fact belongs in
 * Gather first and in both renderers after. The callback in AddInfoCommand picks one of them by
 * --json.
 */
#include "cli/Commands.h"

#include <QByteArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/Arguments.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "formats/InesHeader.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

struct RomFacts {
    QString name;
    std::uint64_t size = 0;
    InesHeader header;
    std::uint32_t crc = 0;
    // The checksum of what follows the header; equal to crc when the file has none.
    std::uint32_t dataCrc = 0;
    int levelsInside = 0; // levels lie in ascending order in the file, so these are 1..levelsInside
};

RomFacts Gather(const QString& path, const QString& shownName)
{
    RomImage rom(path, shownName);
    RomFacts facts;
    facts.name = QFileInfo(path).fileName();
    facts.size = rom.Length();
    // A file shorter than 16 bytes is asked only for what it has, so it can still be reported on.
    // The template argument gives both operands of min one type.
    const QByteArray first = rom.ReadBytes(0, std::min<std::uint64_t>(16, rom.Length()));
    facts.header = InesHeader::Parse(
        {reinterpret_cast<const std::uint8_t*>(first.constData()), static_cast<std::size_t>(first.size())});
    facts.crc = rom.Crc32From(0);
    // DataOffset lies behind the header and a trainer. Without a header it is not consulted, and
    // the whole file counts as data.
    facts.dataCrc = facts.header.present ? rom.Crc32From(facts.header.DataOffset()) : facts.crc;
    // Levels are numbered from 1, so with 3 found the next one asked for is level 4. The count is
    // tested first, so no number above kLevelCount is asked for.
    while (facts.levelsInside < kLevelCount && rom.HoldsLevel(facts.levelsInside + 1))
        ++facts.levelsInside;
    return facts;
}

// Eight digits with leading zeros, so 0x1A2B becomes "00001A2B" and all checksums have the same
// width.
QString Hex(std::uint32_t crc)
{
    return QString::asprintf("%08X", unsigned{crc});
}

const char* MirroringName(InesHeader::Mirroring mirroring)
{
    switch (mirroring) {
    case InesHeader::Mirroring::Vertical:
        return "vertical";
    case InesHeader::Mirroring::FourScreen:
        return "four-screen";
    case InesHeader::Mirroring::Horizontal:
        // Horizontal leaves the switch for the shared return below. Without a default case, a
        // compiler can still warn when a new enumerator is not handled.
        break;
    }
    return "horizontal";
}

// A negative bank count means that the size cannot be given in banks, so only the bytes are shown.
// Otherwise 32768 bytes in 2 banks of 16 KiB read "2 x 16 KiB = 32768 bytes".
QString Memory(std::uint64_t size, long long banks, int bankKiB)
{
    if (size == 0)
        return QStringLiteral("none");
    if (banks < 0)
        return QStringLiteral("%1 bytes").arg(size);
    return QStringLiteral("%1 x %2 KiB = %3 bytes").arg(banks).arg(bankKiB).arg(size);
}

// The size of the file the header describes.
std::uint64_t HeaderFileSize(const InesHeader& h)
{
    // With 32768 bytes of PRG, 8192 of CHR and no trainer this is 16 + 32768 + 8192 = 40976.
    return h.DataOffset() + h.prgSize + h.chrSize;
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString AsText(const RomFacts& f)
{
    QString text;
    // The negative width pads the label on the right to 22 characters, colon included, so the
    // values line up; a longer label would push its value out of the column. The value is filled
    // in last, so a percent sign in a file name is left alone.
    const auto line = [&text](const char* label, const QString& value) {
        text += QStringLiteral("%1 %2\n").arg(QString::fromLatin1(label) + QLatin1Char(':'), -22).arg(value);
    };
    line("file", f.name);
    line("size", QStringLiteral("%1 bytes").arg(f.size));
    if (!f.header.present) {
        line("header", QStringLiteral("none (the file does not start with an iNES signature)"));
    } else {
        const InesHeader& h = f.header;
        line("header", h.nes20 ? QStringLiteral("NES 2.0") : QStringLiteral("iNES"));
        line("PRG ROM", Memory(h.prgSize, h.prgBanks, 16));
        // A size of 0 is caught here because for CHR it means that the cartridge uses RAM, which
        // the plain "none" of Memory would not tell.
        line("CHR ROM", h.chrSize == 0 ? QStringLiteral("none (CHR RAM)") : Memory(h.chrSize, h.chrBanks, 8));
        line("mapper",
             h.nes20 ? QStringLiteral("%1, submapper %2").arg(h.mapper).arg(h.submapper) : QString::number(h.mapper));
        line("mirroring", QString::fromLatin1(MirroringName(h.mirroring)));
        line("battery", YesNo(h.battery));
        line("trainer", h.trainer ? QStringLiteral("yes, 512 bytes") : QStringLiteral("no"));
        // A cut dump: the header announces more than the file holds.
        if (HeaderFileSize(h) > f.size)
            line("size by header", QStringLiteral("%1 bytes (header, trainer, PRG and CHR ROM), more than the "
                                                  "file's %2 bytes")
                                       .arg(HeaderFileSize(h))
                                       .arg(f.size));
    }
    line("CRC32", Hex(f.crc));
    line("CRC32 without header",
         f.header.present ? Hex(f.dataCrc) : QStringLiteral("%1 (no header)").arg(Hex(f.dataCrc)));
    line("levels in the file", QStringLiteral("%1 of %2").arg(f.levelsInside).arg(kLevelCount));
    // As the levels inside are 1 to levelsInside, the next number is the first one outside. The
    // byte named is the level's last, counted from 0: 336 bytes at offset 1000 end at byte 1335.
    if (f.levelsInside < kLevelCount)
        line("first level outside", QStringLiteral("%1 (needs the file to reach byte %2)")
                                        .arg(f.levelsInside + 1)
                                        .arg(LevelOffset(f.levelsInside + 1) + kPackedLevelSize - 1));
    return text;
}

// The keys are the same for every file with a header, and a value that does not apply is null
// instead of missing, so a reader need not test for keys.
QByteArray AsJson(const RomFacts& f)
{
    QJsonObject json;
    json[QStringLiteral("file")] = f.name;
    // JSON numbers are doubles in Qt, which hold whole numbers exactly up to 2^53, far above the
    // size of a ROM.
    json[QStringLiteral("size")] = static_cast<double>(f.size);
    if (f.header.present) {
        const InesHeader& h = f.header;
        QJsonObject header;
        header[QStringLiteral("format")] = h.nes20 ? QStringLiteral("NES 2.0") : QStringLiteral("iNES");
        header[QStringLiteral("prgSize")] = static_cast<double>(h.prgSize);
        header[QStringLiteral("chrSize")] = static_cast<double>(h.chrSize);
        // The negative count that stands for "not in whole banks" becomes null, so it cannot be
        // mistaken for a number.
        header[QStringLiteral("prgBanks")] =
            h.prgBanks < 0 ? QJsonValue() : QJsonValue(static_cast<double>(h.prgBanks));
        header[QStringLiteral("chrBanks")] =
            h.chrBanks < 0 ? QJsonValue() : QJsonValue(static_cast<double>(h.chrBanks));
        header[QStringLiteral("mapper")] = h.mapper;
        // Plain iNES has no submapper, so null is given there and not a 0 that would look like a
        // real value.
        header[QStringLiteral("submapper")] = h.nes20 ? QJsonValue(h.submapper) : QJsonValue();
        header[QStringLiteral("mirroring")] = QString::fromLatin1(MirroringName(h.mirroring));
        header[QStringLiteral("battery")] = h.battery;
        header[QStringLiteral("trainer")] = h.trainer;
        header[QStringLiteral("fileSize")] = static_cast<double>(HeaderFileSize(h));
        json[QStringLiteral("header")] = header;
    } else {
        json[QStringLiteral("header")] = QJsonValue();
    }
    json[QStringLiteral("crc32")] = Hex(f.crc);
    json[QStringLiteral("crc32WithoutHeader")] = Hex(f.dataCrc);
    json[QStringLiteral("levelsInFile")] = f.levelsInside;
    // Null says that all levels lie inside the file.
    json[QStringLiteral("firstLevelOutside")] =
        f.levelsInside < kLevelCount ? QJsonValue(f.levelsInside + 1) : QJsonValue();
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

} // namespace

void AddInfoCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand(
        "info", "Show the ROM's size, its iNES header, its CRC32 with and without the header, and how many "
                "of the 112 levels lie in it");
    // Shared, because CLI11 writes through these references during the parse, when this function
    // is long over; the callback's copies keep both alive.
    auto rom = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    command->add_option("ROM", *rom, "the ROM file (only read)")->required();
    command->add_flag("--json", *json, "print the same facts as one JSON object");
    command->footer("The CRC32 without the header leaves out the 16-byte header and a trainer, as ROM catalogues "
                    "count it. Examples:\n"
                    "  zunk-cli info game.nes\n"
                    "  zunk-cli info game.nes --json");
    command->callback([&context, rom, json] {
        const QString path = PathArgument(*rom);
        // The path serves twice: to open the file and as the name shown in messages.
        const RomFacts facts = Gather(path, path);
        if (*json)
            context.out << AsJson(facts).toStdString();
        else
            Print(context.out, AsText(facts));
    });
}

} // namespace zunk::cli

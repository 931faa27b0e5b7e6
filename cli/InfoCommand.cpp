/*
 * Answers the info subcommand: a ROM is examined into a RomFacts record, and that record is
 * rendered as aligned text or as one JSON object. Gather does the file reading, while AsText and
 * AsJson work from its result alone, so both reports state the same facts. Sizes announced by a
 * header can exceed what a JSON number holds, so they pass through helpers that print them exactly
 * or replace them with null. AddInfoCommand registers the options and the callback that runs this
 * chain after parsing.
 */
#include "cli/Commands.h"

#include <QByteArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/Arguments.h"
#include "cli/Messages.h"
#include "cli/RomImage.h"
#include "files/StreamAliases.h"
#include "formats/InesHeader.h"
#include "level/LevelLayout.h"

namespace zunk::cli {

namespace {

// The reports read the header's fields only when header.present is true. Without a header, dataCrc
// equals crc.
struct RomFacts {
    QString name;
    std::uint64_t size = 0;
    InesHeader header;
    std::uint32_t crc = 0;
    std::uint32_t dataCrc = 0;
    int levelsInside = 0; // levels lie in ascending order in the file, so these are 1..levelsInside
};

RomFacts Gather(const QString& path, const QString& shownName)
{
    RomImage rom(path, shownName, RomFileAccess::ReadOnly);
    RomFacts facts;
    facts.name = QFileInfo(path).fileName();
    facts.size = rom.Length();
    // A file shorter than 16 bytes is asked only for what it has, so a 10-byte file gives Parse 10
    // bytes and no read goes past the end.
    const QByteArray first = rom.ReadBytes(0, std::min<std::uint64_t>(16, rom.Length()));
    facts.header = InesHeader::Parse(
        {reinterpret_cast<const std::uint8_t*>(first.constData()), static_cast<std::size_t>(first.size())});
    facts.crc = rom.Crc32From(0);
    // With no header there is nothing to leave out, so the sum already taken over the whole file
    // serves for both.
    facts.dataCrc = facts.header.present ? rom.Crc32From(facts.header.DataOffset()) : facts.crc;
    // Stops at the first level that does not fit: if levels 1 to 3 are held and 4 is not, the
    // result is 3. The bound is tested first, so HoldsLevel is not asked about a level past
    // kLevelCount.
    while (facts.levelsInside < kLevelCount && rom.HoldsLevel(facts.levelsInside + 1))
        ++facts.levelsInside;
    return facts;
}

// Pads to eight uppercase digits, so 0x1A2B is shown as 00001A2B.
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
    // Leaves the switch for the shared return at the end, which also gives a value outside the
    // enumerators a name.
    case InesHeader::Mirroring::Horizontal:
        break;
    }
    return "horizontal";
}

// Sizes from here up are no ROM that exists, and past what every JSON reader holds exactly as a
// number (2^53, JavaScript's exact integers): in the JSON report they are null, said so by a flag.
constexpr HeaderBytes kBeyondReal = HeaderBytes{1} << 53;

// A size in decimal digits, exactly, whatever its width.
QString Decimal(HeaderBytes value)
{
    QString digits;
    // The test comes after the first digit so that zero gives "0" and not an empty string. Digits
    // arrive lowest first and are prepended: 305 builds "5", "05", "305".
    do {
        digits.prepend(QLatin1Char(char('0' + int(value % 10))));
        value /= 10;
    } while (value != 0);
    return digits;
}

// "2^63 x 7", NES 2.0's exponent form as the header gives it.
QString FormText(const InesHeader::ExponentForm& form)
{
    return QStringLiteral("2^%1 x %2").arg(QString::number(form.exponent), QString::number(form.multiplier));
}

// A negative bank count means the size was given in exponent form, a convention AsJson follows
// too. With 2 banks of 16 KiB the text is "2 x 16 KiB = 32768 bytes"; with exponent 3 and
// multiplier 7 it is "2^3 x 7 = 56 bytes".
QString Memory(HeaderBytes size, long long banks, const InesHeader::ExponentForm& form, int bankKiB)
{
    if (size == 0)
        return QStringLiteral("none");
    if (banks >= 0)
        return QStringLiteral("%1 x %2 KiB = %3 bytes")
            .arg(QString::number(banks), QString::number(bankKiB), Decimal(size));
    return QStringLiteral("%1 = %2 %3%4")
        .arg(FormText(form), Decimal(size), size == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"),
             size >= kBeyondReal ? QStringLiteral(", too large to be real") : QString());
}

QJsonValue JsonSize(HeaderBytes size)
{
    // The comparison is what makes the cast lossless: whatever is below 2^53 fits in qint64.
    return size >= kBeyondReal ? QJsonValue() : QJsonValue(static_cast<qint64>(size));
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString AsText(const RomFacts& f)
{
    QString text;
    const auto line = [&text](const char* label, const QString& value) {
        // The label and its colon are padded on the right to 22 characters, so the values line up.
        // The value is substituted last, so a "%1" inside a file name stays as it is.
        text += QStringLiteral("%1 %2\n").arg(QString::fromLatin1(label) + QLatin1Char(':'), -22).arg(value);
    };
    // The name is free text and may hold control characters, so it is escaped here. AsJson stores
    // it raw and leaves that to WithControlsEscaped.
    line("file", FormatError::Escaped(f.name));
    line("size", QStringLiteral("%1 bytes").arg(f.size));
    if (!f.header.present) {
        line("header", QStringLiteral("none (the file does not start with an iNES signature)"));
    } else {
        const InesHeader& h = f.header;
        line("header", h.nes20 ? QStringLiteral("NES 2.0") : QStringLiteral("iNES"));
        line("PRG ROM", Memory(h.prgSize, h.prgBanks, h.prgForm, 16));
        line("CHR ROM",
             h.chrSize == 0 ? QStringLiteral("none (CHR RAM)") : Memory(h.chrSize, h.chrBanks, h.chrForm, 8));
        line("mapper",
             h.nes20 ? QStringLiteral("%1, submapper %2").arg(h.mapper).arg(h.submapper) : QString::number(h.mapper));
        line("mirroring", QString::fromLatin1(MirroringName(h.mirroring)));
        line("battery", YesNo(h.battery));
        line("trainer", h.trainer ? QStringLiteral("yes, 512 bytes") : QStringLiteral("no"));
        // Beside the file's own size: a cut dump's header announces more than the file holds.
        const HeaderBytes bySize = h.FileSize();
        // An unreal size is noted first, and only then is the announced size compared with the
        // file's. A header announcing 16 + 32768 + 8192 = 40976 bytes on a 40000-byte file gets
        // the "more than" note; a file longer than announced gets none.
        line("size by header",
             QStringLiteral("%1 bytes (header, trainer, PRG and CHR ROM)%2")
                 .arg(Decimal(bySize), bySize >= kBeyondReal ? QStringLiteral(", too large to be real")
                                       : bySize > f.size ? QStringLiteral(", more than the file's %1 bytes").arg(f.size)
                                                         : QString()));
    }
    line("CRC32", Hex(f.crc));
    line("CRC32 without header",
         f.header.present ? Hex(f.dataCrc) : QStringLiteral("%1 (no header)").arg(Hex(f.dataCrc)));
    line("levels in the file", QStringLiteral("%1 of %2").arg(f.levelsInside).arg(kLevelCount));
    // The byte named is the last one of the first missing level, hence the minus 1: 50 bytes
    // starting at offset 100 end at byte 149.
    if (f.levelsInside < kLevelCount)
        line("first level outside", QStringLiteral("%1 (needs the file to reach byte %2)")
                                        .arg(f.levelsInside + 1)
                                        .arg(LevelOffset(f.levelsInside + 1) + kPackedLevelSize - 1));
    return text;
}

// JSON text whose strings hold no raw DEL or C1 control character either: the JSON writer escapes
// only those below U+0020, and a terminal may act on the others. Outside strings the JSON text has
// none of them, so \u escapes keep it valid JSON with the same values.
QByteArray WithControlsEscaped(const QByteArray& json)
{
    QByteArray text;
    text.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto byte = static_cast<unsigned char>(json[i]);
        // Past the end this is 0, so a final 0xC2 matches no pair and is copied unchanged.
        const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0u;
        if (byte == 0x7F) {
            text += "\\u007f";
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) { // U+0080..U+009F in UTF-8
            text += QByteArray("\\u00") + QByteArray::number(next, 16);
            ++i;
        } else {
            text += char(byte);
        }
    }
    return text;
}

QByteArray AsJson(const RomFacts& f)
{
    QJsonObject json;
    json[QStringLiteral("file")] = f.name;
    json[QStringLiteral("size")] = static_cast<double>(f.size);
    if (f.header.present) {
        const InesHeader& h = f.header;
        QJsonObject header;
        header[QStringLiteral("format")] = h.nes20 ? QStringLiteral("NES 2.0") : QStringLiteral("iNES");
        header[QStringLiteral("prgSize")] = JsonSize(h.prgSize);
        header[QStringLiteral("chrSize")] = JsonSize(h.chrSize);
        // For each memory, either the form or the bank count is null and the other is filled,
        // depending on the sign of the bank count.
        header[QStringLiteral("prgSizeForm")] = h.prgBanks < 0 ? QJsonValue(FormText(h.prgForm)) : QJsonValue();
        header[QStringLiteral("chrSizeForm")] = h.chrBanks < 0 ? QJsonValue(FormText(h.chrForm)) : QJsonValue();
        header[QStringLiteral("prgBanks")] =
            h.prgBanks < 0 ? QJsonValue() : QJsonValue(static_cast<double>(h.prgBanks));
        header[QStringLiteral("chrBanks")] =
            h.chrBanks < 0 ? QJsonValue() : QJsonValue(static_cast<double>(h.chrBanks));
        header[QStringLiteral("mapper")] = h.mapper;
        header[QStringLiteral("submapper")] = h.nes20 ? QJsonValue(h.submapper) : QJsonValue();
        header[QStringLiteral("mirroring")] = QString::fromLatin1(MirroringName(h.mirroring));
        header[QStringLiteral("battery")] = h.battery;
        header[QStringLiteral("trainer")] = h.trainer;
        header[QStringLiteral("fileSize")] = JsonSize(h.FileSize());
        // The file's size is the sum of the others: beyond real when any of them is.
        header[QStringLiteral("tooLargeToBeReal")] = h.FileSize() >= kBeyondReal;
        json[QStringLiteral("header")] = header;
    } else {
        // The key stays in the object as null, so a reader can look it up whether or not the ROM
        // has a header.
        json[QStringLiteral("header")] = QJsonValue();
    }
    json[QStringLiteral("crc32")] = Hex(f.crc);
    json[QStringLiteral("crc32WithoutHeader")] = Hex(f.dataCrc);
    json[QStringLiteral("levelsInFile")] = f.levelsInside;
    json[QStringLiteral("firstLevelOutside")] =
        f.levelsInside < kLevelCount ? QJsonValue(f.levelsInside + 1) : QJsonValue();
    // Escaping has to follow serialisation: done on the strings beforehand, the writer would
    // escape the added backslashes again.
    return WithControlsEscaped(QJsonDocument(json).toJson(QJsonDocument::Indented));
}

} // namespace

void AddInfoCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand(
        "info", "Show the ROM's size, its iNES header, its CRC32 with and without the header, and how many "
                "of the 112 levels lie in it");
    // The parser fills these after this function has returned, so they live on the heap and the
    // callback's copies of the pointers keep them alive. The context is captured by reference and
    // must outlive the parsing.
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
        // Runs before Gather, so a refused path is not opened.
        RefuseStandardStreamsAmong({path});
        const RomFacts facts = Gather(path, path);
        if (*json)
            context.out << AsJson(facts).toStdString();
        else
            Print(context.out, AsText(facts));
    });
}

} // namespace zunk::cli

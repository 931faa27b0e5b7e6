#include "formats/TextFormat.h"

#include <algorithm>
#include <array>

#include <QByteArrayView>

#include "formats/LevelOrigin.h"
#include "level/LevelLayout.h"

namespace zunk {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A character as a message shows it: printable ASCII in quotes, anything else as its byte value.
QString Shown(char c)
{
    // A plain char may be signed, and a byte such as 0xEF would then be negative and print
    // wrongly.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F)
        return QStringLiteral("'%1'").arg(QLatin1Char(c));
    if (u == ' ')
        return QStringLiteral("a space");
    if (u == '\t')
        return QStringLiteral("a tab");
    return QString::asprintf("byte 0x%02X", unsigned{u});
}

// What a file with lines that end in a lone CR (old Mac line ends) is told.
const QString kCrLineEnds = QStringLiteral("the file uses CR line ends; a line ends in LF or CR LF");

// The offset of the first CR that no LF follows, or -1.
qsizetype FirstLoneCr(QByteArrayView bytes)
{
    for (qsizetype at = bytes.indexOf('\r'); at >= 0; at = bytes.indexOf('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n')
            return at;
    return -1;
}

// The comment that says which level a file was made from and that level's CRC32 then:
// "# level-crc32 1A2B3C4D of level 5 as exported". Any other comment is only a comment.
constexpr QByteArrayView kOriginStart = "# level-crc32 ";
constexpr QByteArrayView kOriginMiddle = " of level ";
constexpr QByteArrayView kOriginEnd = " as exported";
// The header naming the level: "# ZUNK level 5 of game.nes, CRC32 ...".
constexpr QByteArrayView kHeaderStart = "# ZUNK level ";
// A row of the base, the level as exported: "# level-base " and its 28 digits. Comments, so a
// reader that knows nothing of them, and an editor's eye, pass them over as notes.
constexpr QByteArrayView kBaseStart = "# level-base";
constexpr char kBaseIntro[] =
    "# The level as exported, which an import merges the rows above with the ROM against (not for editing):\n";

// 1 to 3 digits, as a level's number is written: the number; nothing otherwise.
std::optional<int> LevelNumber(QByteArrayView digits)
{
    bool ok = !digits.isEmpty() && digits.size() <= 3;
    for (const char c : digits)
        ok = ok && c >= '0' && c <= '9';
    return ok ? std::optional<int>(digits.toInt()) : std::nullopt;
}

std::optional<LevelOrigin> ParseOrigin(QByteArrayView line)
{
    if (!line.startsWith(kOriginStart) || !line.endsWith(kOriginEnd))
        return std::nullopt;
    line = line.sliced(kOriginStart.size()).chopped(kOriginEnd.size());
    if (line.size() <= 8 || !line.sliced(8).startsWith(kOriginMiddle))
        return std::nullopt;
    const auto crc = LevelOrigin::ParseCrc32(QString::fromLatin1(line.first(8)));
    const auto number = LevelNumber(line.sliced(8 + kOriginMiddle.size()));
    if (!crc || !number)
        return std::nullopt;
    LevelOrigin origin;
    origin.level = *number; // 0: it does not say
    origin.crc32 = crc;
    return origin;
}

// The level a header names, or 0.
int HeaderLevel(QByteArrayView line)
{
    if (!line.startsWith(kHeaderStart))
        return 0;
    line = line.sliced(kHeaderStart.size());
    const qsizetype end = line.indexOf(' ');
    return LevelNumber(end < 0 ? line : line.first(end)).value_or(0);
}

bool IsBaseRow(QByteArrayView line)
{
    return line.startsWith(kBaseStart) && (line.size() == kBaseStart.size() || IsBlank(line[kBaseStart.size()]));
}

} // namespace

namespace {

// A file name could hold a line break, which would end the comment early.
QString CommentSafe(const QString& name)
{
    QString safe = name.isEmpty() ? QStringLiteral("(no name)") : name;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return safe;
}

QByteArray Crc(const ExportOptions& options)
{
    // Leading zeros are put back: 0xBEEF becomes 0000BEEF.
    return QByteArray::number(options.romCrc32, 16).toUpper().rightJustified(8, '0');
}

void AppendLegend(QByteArray& text)
{
    text += "# Codes:";
    // Codes 0, 4, 8 and 12 begin a new line with its own '#', so Read skips the whole legend as
    // comments.
    for (int code = 0; code < kTileCodeCount; ++code) {
        text += code % 4 == 0 ? "\n#  " : " |";
        text += ' ';
        text += kDigits[code];
        text += ' ';
        text += kTileMeanings[static_cast<std::size_t>(code)];
    }
    text += '\n';
}

// "0x0000C010": an offset as the patch commands show one.
QByteArray Hex(std::int32_t offset)
{
    return "0x" + QByteArray::number(offset, 16).toUpper().rightJustified(8, '0');
}

void AppendRows(QByteArray& text, const Level& level)
{
    for (int row = 0; row < kRows; ++row) {
        // The mask keeps the index within the sixteen digits.
        for (int column = 0; column < kColumns; ++column)
            text += kDigits[level.Cell(row, column) & 0x0F];
        text += '\n';
    }
}

} // namespace

QByteArray TextFormat::Text(const Level& level, const ExportOptions& options)
{
    QByteArray text;
    text.reserve(1600);
    text += "# ZUNK level " + QByteArray::number(level.Number()) + " of " + CommentSafe(options.romName).toUtf8()
            + ", CRC32 " + Crc(options) + '\n';
    text += kOriginStart.toByteArray() + LevelOrigin::Crc32Text(LevelOrigin::Crc32Of(level)).toLatin1()
            + kOriginMiddle.toByteArray() + QByteArray::number(level.Number()) + kOriginEnd.toByteArray() + '\n';
    AppendLegend(text);
    AppendRows(text, level);
    text += kBaseIntro;
    for (int row = 0; row < kRows; ++row) {
        text += kBaseStart.toByteArray() + ' ';
        for (int column = 0; column < kColumns; ++column)
            text += kDigits[level.Cell(row, column) & 0x0F];
        text += '\n';
    }
    return text;
}

QByteArray TextFormat::Stream(const std::vector<Level>& levels, const ExportOptions& options) const
{
    if (levels.size() == 1)
        return Text(levels.front(), options);
    QByteArray text;
    text.reserve(static_cast<qsizetype>(levels.size()) * 720 + 400);
    text += "# ZUNK levels of " + CommentSafe(options.romName).toUtf8() + ", CRC32 " + Crc(options) + '\n';
    AppendLegend(text);
    // git names a hunk after the last line matching its funcname before the hunk, context and
    // all (3 lines unless told otherwise): four lines of the level's own before row 0 keep a change
    // in rows 0-2 under its level's name rather than the one before. None of them changes when a
    // cell does, so they are never part of a change themselves.
    constexpr char kRuler[] = "#        0000000000111111111122222222\n"
                              "#        0123456789012345678901234567\n";
    for (const Level& level : levels) {
        const int number = level.Number();
        text += "# ZUNK level " + QByteArray::number(number) + '\n';
        text += "# bytes " + Hex(LevelOffset(number)) + '-' + Hex(LevelOffset(number) + kPackedLevelSize - 1)
                + " of the ROM\n";
        text += kRuler;
        const QByteArray levelName = 'L' + QByteArray::number(number).rightJustified(3, '0') + " R";
        for (int row = 0; row < kRows; ++row) {
            text += levelName;
            text += kDigits[row / 10];
            text += kDigits[row % 10];
            text += ' ';
            for (int column = 0; column < kColumns; ++column)
                text += kDigits[level.Cell(row, column) & 0x0F];
            text += '\n';
        }
    }
    return text;
}

void TextFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files) const
{
    files.push_back({options.fileName, Text(level, options)});
}

namespace {

// The base rows a text carries, as found: each row's line and its text after the prefix.
struct BaseRows {
    int firstLine = 0;
    int count = 0;
    int extraLine = 0; // of the first row past the last
    Level cells;
    std::optional<FormatError> fault; // the first thing wrong with them

    void Add(const QString& file, QByteArrayView line, int lineNumber)
    {
        if (count == 0)
            firstLine = lineNumber;
        if (++count > kRows) {
            if (extraLine == 0)
                extraLine = lineNumber;
            return;
        }
        if (fault)
            return;
        qsizetype start = kBaseStart.size();
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        const QByteArrayView digits = line.sliced(start);
        for (qsizetype i = 0; i < digits.size(); ++i) {
            const int value = HexValue(digits[i]);
            if (value < 0) {
                fault =
                    FormatError(file, QStringLiteral("level-base: %1 is not a hexadecimal digit").arg(Shown(digits[i])),
                                lineNumber, static_cast<int>(start + i + 1));
                return;
            }
            if (i < kColumns)
                cells.SetCell(count - 1, static_cast<int>(i), value);
        }
        if (digits.size() != kColumns)
            fault = FormatError(
                file,
                QStringLiteral("level-base: %1 digits in this row, a row has %2").arg(digits.size()).arg(kColumns),
                lineNumber, static_cast<int>(start + std::min<qsizetype>(digits.size(), kColumns) + 1));
    }

    // Puts the base into `origin`, or throws the error that refuses the file.
    void Check(const QString& file, std::optional<LevelOrigin>& origin) const
    {
        if (count == 0)
            return;
        if (fault)
            throw *fault;
        if (count != kRows)
            throw FormatError(file, QStringLiteral("the level-base has %1 rows, a level has %2").arg(count).arg(kRows),
                              count > kRows ? extraLine : firstLine, 1);
        if (!origin || !origin->crc32)
            throw FormatError(file,
                              QStringLiteral("a level-base needs the level-crc32 comment it is checked against; "
                                             "export the level again, or remove the level-base"),
                              firstLine, 1);
        if (const auto mismatch = LevelOrigin::BaseMismatch(cells, *origin->crc32))
            throw FormatError(file, *mismatch, firstLine, 1);
        origin->base = cells;
    }
};

} // namespace

void TextFormat::Read(const ImportSource& source, Level& level, QStringList&) const
{
    QByteArrayView text(source.bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    Level read(level.Number());
    int rows = 0;
    int lineNumber = 0;
    int firstExtraLine = 0;
    std::optional<LevelOrigin> origin;
    int headerLevel = 0;
    int headerLine = 0;
    std::array<int, kRows> rowLines{};
    BaseRows base;
    while (!text.isEmpty()) {
        ++lineNumber;
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        while (!line.isEmpty() && IsBlank(line.back()))
            line.chop(1);
        if (line.isEmpty() || line.front() == '#') {
            if (IsBaseRow(line)) {
                base.Add(source.shownName, line, lineNumber);
            } else if (!origin) {
                origin = ParseOrigin(line);
                if (origin) {
                    origin->levelLine = lineNumber;
                    origin->levelColumn = static_cast<int>(kOriginStart.size() + 8 + kOriginMiddle.size() + 1);
                }
            }
            if (headerLevel == 0 && (headerLevel = HeaderLevel(line)) != 0)
                headerLine = lineNumber;
            continue;
        }

        // Rows past the last are only counted, so the message can say how many there are.
        if (++rows > kRows) {
            if (firstExtraLine == 0)
                firstExtraLine = lineNumber;
            continue;
        }
        rowLines[static_cast<std::size_t>(rows - 1)] = lineNumber;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const int value = HexValue(line[i]);
            if (value < 0) {
                // A CR inside a line is a lone one: a CR LF's CR ends the line.
                throw FormatError(source.shownName,
                                  line[i] == '\r' ? kCrLineEnds
                                                  : QStringLiteral("%1 is not a hexadecimal digit").arg(Shown(line[i])),
                                  lineNumber, static_cast<int>(i + 1));
            }
            if (i < kColumns)
                read.SetCell(rows - 1, static_cast<int>(i), value);
        }
        if (line.size() != kColumns) {
            const int column = static_cast<int>(line.size() < kColumns ? line.size() + 1 : kColumns + 1);
            throw FormatError(source.shownName,
                              QStringLiteral("%1 digits in this row, a row has %2").arg(line.size()).arg(kColumns),
                              lineNumber, column);
        }
    }
    if (rows > kRows)
        throw FormatError(source.shownName, QStringLiteral("%1 rows, a level has %2").arg(rows).arg(kRows),
                          firstExtraLine, 1);
    if (rows == 0) {
        // Lines that end in a lone CR make one line, a comment when the file starts with one.
        if (const qsizetype cr = FirstLoneCr(source.bytes); cr >= 0) {
            int line = 1;
            qsizetype lineStart = 0;
            for (qsizetype i = 0; i < cr; ++i)
                if (source.bytes[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            throw FormatError(source.shownName, kCrLineEnds + QStringLiteral(", so the file has no rows"), line,
                              static_cast<int>(cr - lineStart) + 1);
        }
    }
    if (rows != kRows)
        throw FormatError(source.shownName, rows == 0 ? QStringLiteral("no rows, a level has %1").arg(kRows)
                                                      : QStringLiteral("%1 rows, a level has %2").arg(rows).arg(kRows));
    // The header's number is the level the file holds; the level-crc32 comment's stands in for it.
    if (headerLevel != 0) {
        if (!origin)
            origin.emplace();
        origin->level = headerLevel;
        origin->levelLine = headerLine;
        origin->levelColumn = static_cast<int>(kHeaderStart.size() + 1);
    }
    base.Check(source.shownName, origin);
    if (origin && origin->base)
        origin->cellPlace = [rowLines](int cell) {
            return std::pair<int, int>(rowLines[static_cast<std::size_t>(cell / kColumns)], cell % kColumns + 1);
        };
    level = read;
    if (source.origin)
        *source.origin = origin;
}

} // namespace zunk

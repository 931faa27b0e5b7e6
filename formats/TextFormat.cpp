#include "formats/TextFormat.h"

#include <QByteArrayView>

#include "formats/LevelOrigin.h"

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

std::optional<LevelOrigin> ParseOrigin(QByteArrayView line)
{
    if (!line.startsWith(kOriginStart) || !line.endsWith(kOriginEnd))
        return std::nullopt;
    line = line.sliced(kOriginStart.size()).chopped(kOriginEnd.size());
    if (line.size() <= 8 || !line.sliced(8).startsWith(kOriginMiddle))
        return std::nullopt;
    const auto crc = LevelOrigin::ParseCrc32(QString::fromLatin1(line.first(8)));
    const QByteArrayView number = line.sliced(8 + kOriginMiddle.size());
    bool ok = number.size() <= 3;
    for (const char c : number)
        ok = ok && c >= '0' && c <= '9';
    if (!crc || number.isEmpty() || !ok)
        return std::nullopt;
    return LevelOrigin{number.toInt(), *crc};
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
    return QByteArray::number(options.romCrc32, 16).toUpper().rightJustified(8, '0');
}

void AppendLegend(QByteArray& text)
{
    text += "# Codes:";
    for (int code = 0; code < kTileCodeCount; ++code) {
        text += code % 4 == 0 ? "\n#  " : " |";
        text += ' ';
        text += kDigits[code];
        text += ' ';
        text += kTileMeanings[static_cast<std::size_t>(code)];
    }
    text += '\n';
}

void AppendRows(QByteArray& text, const Level& level)
{
    for (int row = 0; row < kRows; ++row) {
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
    for (const Level& level : levels) {
        text += "# ZUNK level " + QByteArray::number(level.Number()) + '\n';
        AppendRows(text, level);
    }
    return text;
}

bool TextFormat::Write(const Level& level, const ExportOptions& options, std::vector<OutputFile>& files,
                       FormatError&) const
{
    files.push_back({options.fileName, Text(level, options)});
    return true;
}

bool TextFormat::Read(const ImportSource& source, Level& level, FormatError& error, QStringList&) const
{
    QByteArrayView text(source.bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    Level read(level.Number());
    int rows = 0;
    int lineNumber = 0;
    int firstExtraLine = 0;
    std::optional<LevelOrigin> origin;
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
            if (!origin)
                origin = ParseOrigin(line);
            continue;
        }

        // Rows past the last are only counted, so the message can say how many there are.
        if (++rows > kRows) {
            if (firstExtraLine == 0)
                firstExtraLine = lineNumber;
            continue;
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            const int value = HexValue(line[i]);
            if (value < 0) {
                // A CR inside a line is a lone one: a CR LF's CR ends the line.
                error = FormatError(
                    source.shownName,
                    line[i] == '\r' ? kCrLineEnds : QStringLiteral("%1 is not a hexadecimal digit").arg(Shown(line[i])),
                    lineNumber, static_cast<int>(i + 1));
                return false;
            }
            if (i < kColumns)
                read.SetCell(rows - 1, static_cast<int>(i), value);
        }
        if (line.size() != kColumns) {
            const int column = static_cast<int>(line.size() < kColumns ? line.size() + 1 : kColumns + 1);
            error = FormatError(source.shownName,
                                QStringLiteral("%1 digits in this row, a row has %2").arg(line.size()).arg(kColumns),
                                lineNumber, column);
            return false;
        }
    }
    if (rows > kRows) {
        error = FormatError(source.shownName, QStringLiteral("%1 rows, a level has %2").arg(rows).arg(kRows),
                            firstExtraLine, 1);
        return false;
    }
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
            error = FormatError(source.shownName, kCrLineEnds + QStringLiteral(", so the file has no rows"), line,
                                static_cast<int>(cr - lineStart) + 1);
            return false;
        }
    }
    if (rows != kRows) {
        error =
            FormatError(source.shownName, rows == 0 ? QStringLiteral("no rows, a level has %1").arg(kRows)
                                                    : QStringLiteral("%1 rows, a level has %2").arg(rows).arg(kRows));
        return false;
    }
    level = read;
    if (source.origin)
        *source.origin = origin;
    return true;
}

} // namespace zunk

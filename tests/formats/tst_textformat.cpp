// The level text format: every form it accepts reads the same level, everything else is refused
// with its line and column, and what it writes reads back as the same level.
#include <optional>
#include <random>

#include <QTest>

#include "formats/TextFormat.h"

using zunk::FormatError;
using zunk::ImportSource;
using zunk::Level;
using zunk::TextFormat;

namespace {

// Takes the raw generator output modulo 16 rather than a distribution: mt19937's sequence is fixed
// by the standard, so one seed gives the same level on every platform. The tests rely on this, as
// they build a level again from its seed instead of passing it along.
Level RandomLevel(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Level level(5);
    for (int r = 0; r < zunk::kRows; ++r)
        for (int c = 0; c < zunk::kColumns; ++c)
            level.SetCell(r, c, static_cast<int>(rng() % 16));
    return level;
}

// The level's 24 rows, one digit a cell, each followed by `end`.
QByteArray Rows(const Level& level, const QByteArray& end = "\n", bool lower = false)
{
    // With the default one-byte `end` a row takes 29 bytes, so the cell at row r, column c (both
    // from 0) is byte 29 * r + c. The tables below edit the text by such offsets. The last row
    // gets its `end` as well.
    QByteArray text;
    for (int r = 0; r < zunk::kRows; ++r) {
        for (int c = 0; c < zunk::kColumns; ++c)
            text += (lower ? "0123456789abcdef" : "0123456789ABCDEF")[level.Cell(r, c)];
        text += end;
    }
    return text;
}

// Turns the reader's exception into a result: on false `error` holds a copy of the failure, on
// true it is left as it was. The name level-005.txt given here is the one the expected messages
// start with. `origin` may stay null when a test does not ask where the level came from; the notes
// are dropped.
bool Read(const QByteArray& bytes, Level& level, FormatError& error, std::optional<zunk::LevelOrigin>* origin = nullptr)
{
    const ImportSource source{QStringLiteral("level-005.txt"), QStringLiteral("level-005.txt"), bytes, nullptr, origin};
    QStringList notes;
    try {
        TextFormat().Read(source, level, notes);
        return true;
    } catch (const FormatError& failure) {
        error = failure;
        return false;
    }
}

} // namespace

// Qt Test runs each `_data` slot before the slot it is named after and then runs that slot once
// for each row. QFETCH finds a column by name and needs the exact type given to addColumn.
class TestTextFormat : public QObject {
    Q_OBJECT

private slots:
    // The texts all spell RandomLevel(1), which acceptedForms() builds again to compare with, so
    // the seed has to be the same in both.
    void acceptedForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        const Level level = RandomLevel(1);
        const QByteArray rows = Rows(level);
        QTest::newRow("plain") << rows;
        QTest::newRow("lower case") << Rows(level, "\n", true);
        QTest::newRow("CR LF") << Rows(level, "\r\n");
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + rows;
        QTest::newRow("mark and CR LF") << "\xEF\xBB\xBF" + Rows(level, "\r\n");
        QTest::newRow("trailing blanks") << Rows(level, " \t  \n");
        QTest::newRow("blanks before CR LF") << Rows(level, "  \r\n");
        // Only the last LF goes; all 24 rows keep their 28 digits.
        QTest::newRow("no final newline") << rows.chopped(1);
        // The text is cut at byte 29 * 3 = 87, between the third and fourth rows, so comments, an
        // empty line and a line of blanks stand between rows without splitting one.
        QTest::newRow("comments and blank lines anywhere")
            << "# level 5\n\n#\n" + rows.left(29 * 3) + "\n   \n# middle\n" + rows.mid(29 * 3) + "\n# end\n";
        // The length 7 is given because the text holds a NUL, at which a plain C string would end.
        // The G shows that a comment's characters are not checked as digits.
        QTest::newRow("comment with any bytes") << QByteArray("# \xFF\x00 G\n", 7) + rows;
    }
    void acceptedForms()
    {
        QFETCH(QByteArray, text);
        Level read(5);
        FormatError error;
        QVERIFY2(Read(text, read, error), qPrintable(error.ToString()));
        QVERIFY(read == RandomLevel(1));
    }

    // Each message gives line and column counted from 1. In `rows`, byte 29 * r + c is therefore
    // line r + 1, column c + 1.
    void refusedForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray rows = Rows(RandomLevel(2));
        QTest::newRow("blank before a row") << " " + rows << "level-005.txt:1:1: a space is not a hexadecimal digit";
        // Byte 29 + 5 = 34 is the sixth digit of the second row, hence 2:6.
        QTest::newRow("tab inside a row")
            << QByteArray(rows).replace(29 + 5, 1, "\t") << "level-005.txt:2:6: a tab is not a hexadecimal digit";
        // Byte 28 is the place just after the first row's last digit. Blanks there are accepted
        // when the line ends after them, but here a comment follows, so the first space is refused
        // at column 29.
        QTest::newRow("comment after digits")
            << QByteArray(rows).insert(28, " # x") << "level-005.txt:1:29: a space is not a hexadecimal digit";
        // Without any LF the whole text is one line. Its 28 digits are good and the CR after them,
        // at column 29, is what gets named.
        QTest::newRow("lone CR ends no line") << QByteArray(rows).replace('\n', '\r')
                                              << "level-005.txt:1:29: the file uses CR line ends; a line ends in LF "
                                                 "or CR LF";
        // As exported, then saved with CR line ends: the first comment takes the whole file.
        QTest::newRow("lone CR after a comment")
            << QByteArray("# ZUNK level 5\r" + rows).replace('\n', '\r')
            << "level-005.txt:1:15: the file uses CR line ends; a line ends in LF or CR LF, so the file has no rows";
        QTest::newRow("lone CR, one line of CR LF first")
            << QByteArray("# ZUNK level 5\r\n# x\r" + rows).replace('\n', '\r').replace("5\r\r", "5\r\n")
            << "level-005.txt:2:4: the file uses CR line ends; a line ends in LF or CR LF, so the file has no rows";
        // Here the line ends are good and no single place is at fault, so the message has neither
        // line nor column.
        QTest::newRow("only comments, CR LF")
            << QByteArray("# a\r\n# b\r\n") << "level-005.txt: no rows, a level has 24";
        // The mark is accepted only at the very start of the file. Before the second row its first
        // byte is refused like any other character that is not a digit.
        QTest::newRow("byte-order mark later") << rows.left(29) + "\xEF\xBB\xBF" + rows.mid(29)
                                               << "level-005.txt:2:1: byte 0xEF is not a hexadecimal digit";
        // The replacement is an array of one zero byte, as a C string holding only a NUL would
        // count as empty and delete the digit instead.
        QTest::newRow("NUL byte") << QByteArray(rows).replace(3, 1, QByteArray(1, '\0'))
                                  << "level-005.txt:1:4: byte 0x00 is not a hexadecimal digit";
        // The leading 0 is a good digit, so the refusal falls on the x at column 2.
        QTest::newRow("hex prefix") << "0x" + rows << "level-005.txt:1:2: 'x' is not a hexadecimal digit";
        // Two bytes go, the final LF and the last digit. The row is left with 27 digits and the
        // column is 28, where the missing one would stand.
        QTest::newRow("short last row") << rows.chopped(2)
                                        << "level-005.txt:24:28: 27 digits in this row, a row has 28";
        // Removing the LF at byte 28 joins two rows into one of 56 digits. Column 29 is the first
        // digit too many.
        QTest::newRow("rows run together")
            << QByteArray(rows).remove(28, 1) << "level-005.txt:1:29: 56 digits in this row, a row has 28";
        QTest::newRow("many rows more") << rows + rows << "level-005.txt:25:1: 48 rows, a level has 24";
    }
    void refusedForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        // The level read into starts with other cells than the file's (seed 9, not 2), so a reader
        // that stored some rows before it failed would be caught by the comparison with `before`.
        Level read = RandomLevel(9);
        const Level before = read;
        FormatError error;
        QVERIFY(!Read(text, read, error));
        QCOMPARE(error.ToString(), message);
        QVERIFY(read == before);
    }

    // Seed 0 stands for a level with 15 in every cell, which the test fills in itself. The seeds
    // are unsigned literals to match the quint32 column.
    void writtenTextReadsBack_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("romName");
        QTest::newRow("random") << 3u << "game.nes";
        QTest::newRow("all 15") << 0u << "game.nes";
        QTest::newRow("line break in the ROM's name") << 4u << "two\nlines.nes";
    }
    void writtenTextReadsBack()
    {
        QFETCH(quint32, seed);
        QFETCH(QString, romName);
        Level level = RandomLevel(seed);
        if (seed == 0)
            level.AllCells().fill(15);
        zunk::ExportOptions options;
        options.romName = romName;
        // The leading zero matters: the first line must show all eight digits, 0BADF00D.
        options.romCrc32 = 0x0BADF00Du;
        const QByteArray text = TextFormat::Text(level, options);

        const QList<QByteArray> lines = text.split('\n');
        // A line break in the ROM's name has to become '?'. Otherwise "lines.nes" would begin a
        // line of its own, without the '#' that makes it a comment, and the file could not be read
        // back.
        QCOMPARE(lines.first(),
                 QByteArray("# ZUNK level 5 of ") + QString(romName).replace('\n', '?').toUtf8() + ", CRC32 0BADF00D");
        // Upper case, row 0 first, after the comments; then the same rows as the base comments.
        QByteArray base;
        // Splitting at the final LF leaves an empty piece after the last row, which would
        // otherwise add a base comment without digits.
        for (const QByteArray& row : Rows(level).split('\n'))
            if (!row.isEmpty())
                base += "# level-base " + row + '\n';
        // The leading LF ties the rows to the start of a line, and the "# " after them shows that
        // a comment follows at once. The next check requires the base rows to be the last thing in
        // the text.
        QVERIFY(text.contains("\n" + Rows(level) + "# "));
        QVERIFY(text.endsWith('\n' + base));
        // A line is empty, a comment or exactly 28 characters long, so nothing the exporter writes
        // can be taken for a row of another length.
        for (const QByteArray& line : lines)
            QVERIFY2(line.isEmpty() || line.startsWith('#') || line.size() == zunk::kColumns, line.constData());
        Level read(5);
        FormatError error;
        std::optional<zunk::LevelOrigin> origin;
        QVERIFY2(Read(text, read, error, &origin), qPrintable(error.ToString()));
        QVERIFY(read == level);
        // The base read from the comments must be there and equal the level, since nothing was
        // edited between writing and reading.
        QVERIFY(origin && origin->base);
        QVERIFY(*origin->base == level);
        QCOMPARE(origin->level, 5);
    }

    void baseRows_data()
    {
        QTest::addColumn<QByteArray>("from"); // replaced in an exported text
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message"); // empty: read, and its base is the level's
        // The first three rows replace nothing. baseRows() picks the edit for the second and third
        // by their tags, so renaming one of those here without changing the test would leave its
        // text unedited.
        QTest::newRow("as exported") << QByteArray() << QByteArray() << QString();
        QTest::newRow("base in lower case") << QByteArray() << QByteArray() << QString();
        QTest::newRow("CR LF, as an editor on Windows saves it") << QByteArray() << QByteArray() << QString();
        QTest::newRow("a digit that is not") << QByteArray("# level-base 3") << QByteArray("# level-base G")
                                             << "level-005.txt:33:14: level-base: 'G' is not a hexadecimal digit";
        // The pattern takes the last digit of a base row ending in 3 that another base row
        // follows. The column is 13 + 27 + 1 = 41, just past the digits that are left.
        QTest::newRow("a short row") << QByteArray("3\n# level-base 6") << QByteArray("\n# level-base 6")
                                     << "level-005.txt:33:41: level-base: 27 digits in this row, a row has 28";
        QTest::newRow("a row gone") << QByteArray("# level-base 3") << QByteArray("# other")
                                    << "level-005.txt:34:1: the level-base has 23 rows, a level has 24";
        QTest::newRow("a row more") << QByteArray("# level-base 3")
                                    << QByteArray("# level-base 3000000000000000000000000000\n# level-base 3")
                                    << "level-005.txt:57:1: the level-base has 25 rows, a level has 24";
        // The digit stays valid and the count stays 24, so only the checksum can tell. @crc and
        // @was are filled in by the test from the levels concerned.
        QTest::newRow("a cell changed: the base lies")
            << QByteArray("# level-base 3") << QByteArray("# level-base 4")
            << "level-005.txt:33:1: the level-base does not match the level-crc32 beside it (its CRC32 is @crc, not "
               "@was): the record of the level as exported is damaged; export the level again, or remove the "
               "level-base to import the file with the level-crc32 check alone";
        // Under another name the checksum line is a plain comment, and base rows without a
        // checksum are refused rather than believed.
        QTest::newRow("no level-crc32 to check it") << QByteArray("# level-crc32 ") << QByteArray("# crc32 ")
                                                    << "level-005.txt:33:1: a level-base needs the level-crc32 comment "
                                                       "it is checked against; export the level again, or remove the "
                                                       "level-base";
    }
    // The base rows of an exported text: read as the level as exported, or, when they are not
    // that, refused at their place.
    void baseRows()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        Level level = RandomLevel(12);
        level.SetCell(0, 0, 3); // the first base row starts with 3, and no other
        for (int row = 1; row < zunk::kRows; ++row)
            level.SetCell(row, 0, 6);
        zunk::ExportOptions options;
        options.romName = QStringLiteral("game.nes");
        QByteArray text = TextFormat::Text(level, options);
        // An empty `from` is found at 0. Any other must occur in the text, so a change in the
        // exported format fails here and not as a puzzling message later. Only this first
        // occurrence is replaced.
        const qsizetype at = text.indexOf(from);
        QVERIFY(at >= 0);
        // The edits exclude each other. The lower-case one starts at the first base comment, so
        // the level's own rows stay in upper case and only the base is read in the other form.
        if (QByteArray(QTest::currentDataTag()).startsWith("CR LF"))
            text.replace("\n", "\r\n");
        else if (QByteArray(QTest::currentDataTag()) == "base in lower case")
            for (qsizetype i = text.indexOf("# level-base "); i >= 0 && i < text.size(); ++i)
                text[i] = text[i] >= 'A' && text[i] <= 'F' ? char(text[i] - 'A' + 'a') : text[i];
        else if (!from.isEmpty())
            text.replace(at, from.size(), to);
        Level read(5);
        FormatError error;
        std::optional<zunk::LevelOrigin> origin;
        const bool ok = Read(text, read, error, &origin);
        if (message.isEmpty()) {
            QVERIFY2(ok, qPrintable(error.ToString()));
            QVERIFY(origin && origin->base && *origin->base == level);
            return;
        }
        // Rebuilds the level that the altered base spells, with 4 for 3 in the first cell, to get
        // the checksum the reader will find. Messages without the placeholders pass through
        // unchanged.
        Level lie = level;
        lie.SetCell(0, 0, 4);
        message.replace(QLatin1String("@crc"), zunk::LevelOrigin::Crc32Text(zunk::LevelOrigin::Crc32Of(lie)));
        message.replace(QLatin1String("@was"), zunk::LevelOrigin::Crc32Text(zunk::LevelOrigin::Crc32Of(level)));
        QVERIFY(!ok);
        QCOMPARE(error.ToString(), message);
    }
};

// No window is needed, so the test runs with a core application and works without a display.
QTEST_GUILESS_MAIN(TestTextFormat)
#include "tst_textformat.moc"

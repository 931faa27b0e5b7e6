// info of the sizes a header gives: NES 2.0's exponent form reaches 2^63 x 7 bytes, past what 64
// bits hold once added up; each size is counted exactly and shown in the form the header gives.
#include <QJsonDocument>
#include <QTest>

#include "CliRun.h"
#include "RomFixture.h"

using namespace zunk::test;

namespace {

// A NES 2.0 header: PRG and CHR size bytes (4 and 5), flags 6 and the size nibbles (byte 9).
QByteArray Nes20(quint8 prg, quint8 chr, quint8 flags6, quint8 nibbles)
{
    // The result is the 16 bytes of a header: 4 of signature, 6 added one at a time, then 6 zeros.
    // sizesByHeader lays it over the start of a ROM, so a longer one would overwrite ROM data as
    // well.
    QByteArray header("NES\x1A", 4);
    header += char(prg);
    header += char(chr);
    header += char(flags6);
    header += char(0x08); // NES 2.0
    header += char(0);
    // The low nibble belongs to PRG, the high one to CHR. A nibble of F switches that size byte to
    // the exponent form: the upper six bits are E, the lower two M, and the size is 2^E x (2M +
    // 1). 0xFD is 111111 01, so E = 63, M = 1 and the size is 2^63 x 3.
    header += char(nibbles);
    return header + QByteArray(6, '\0');
}

} // namespace

class TestInfoSizes : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by name: the _data slot fills the table and sizesByHeader runs
    // once for each row.
    void sizesByHeader_data();
    void sizesByHeader();
};

void TestInfoSizes::sizesByHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QStringList>("lines"); // of the text report
    QTest::addColumn<QStringList>("json");  // "key": value, as the JSON report has them

    // Length of the file on disk, which stays the same whatever size the header claims.
    const QString file = QString::number(kFullRomSize);
    // Two sizes of 64563604257983430656 and the 16 header bytes make 129127208515966861328, a
    // number of 67 bits. JSON gives null for such a size and keeps the form as a string.
    QTest::newRow("the largest: 2^63 x 7 each")
        << Nes20(0xFF, 0xFF, 0, 0xFF)
        << QStringList{"PRG ROM:               2^63 x 7 = 64563604257983430656 bytes, too large to be real",
                       "CHR ROM:               2^63 x 7 = 64563604257983430656 bytes, too large to be real",
                       "size by header:        129127208515966861328 bytes (header, trainer, PRG and CHR ROM), "
                       "too large to be real"}
        << QStringList{R"("prgSize": null)",           R"("chrSize": null)",           R"("fileSize": null)",
                       R"("prgSizeForm": "2^63 x 7")", R"("chrSizeForm": "2^63 x 7")", R"("tooLargeToBeReal": true)",
                       R"("prgBanks": null)"};
    // CHR's nibble and byte are both 0, so its size is a plain 0, not null, and it has no form to
    // show.
    QTest::newRow("2^63 x 3, no CHR ROM")
        << Nes20(0xFD, 0x00, 0, 0x0F)
        << QStringList{"PRG ROM:               2^63 x 3 = 27670116110564327424 bytes, too large to be real",
                       "CHR ROM:               none (CHR RAM)",
                       "size by header:        27670116110564327440 bytes (header, trainer, PRG and CHR ROM), "
                       "too large to be real"}
        << QStringList{R"("prgSize": null)", R"("chrSize": 0)", R"("chrSizeForm": null)", R"("fileSize": null)",
                       R"("tooLargeToBeReal": true)"};
    // Only CHR's nibble is F here, so the PRG byte 2 still counts banks of 16 KiB: 32768 + 16 +
    // 2^63 x 5 is the total.
    QTest::newRow("2^63 x 5 beside banks")
        << Nes20(0x02, 0xFE, 0, 0xF0)
        << QStringList{"PRG ROM:               2 x 16 KiB = 32768 bytes",
                       "CHR ROM:               2^63 x 5 = 46116860184273879040 bytes, too large to be real",
                       "size by header:        46116860184273911824 bytes (header, trainer, PRG and CHR ROM), "
                       "too large to be real"}
        << QStringList{R"("prgSize": 32768)",          R"("prgBanks": 2)",
                       R"("prgSizeForm": null)",       R"("chrSize": null)",
                       R"("chrSizeForm": "2^63 x 5")", R"("fileSize": null)"};
    // 0xCB is 110010 11, so 2^50 x 7. With 16 header bytes it stays under 2^53 = 9007199254740992,
    // the limit up to which a double holds each whole number, so JSON still has digits.
    QTest::newRow("just below 2^53 in all")
        << Nes20(0xCB, 0x00, 0, 0x0F)
        << QStringList{"PRG ROM:               2^50 x 7 = 7881299347898368 bytes",
                       "size by header:        7881299347898384 bytes (header, trainer, PRG and CHR ROM), more "
                       "than the file's "
                           + file + " bytes"}
        << QStringList{R"("prgSize": 7881299347898368)", R"("fileSize": 7881299347898384)",
                       R"("prgSizeForm": "2^50 x 7")", R"("tooLargeToBeReal": false)"};
    // 2^50 x 7 and 2^50 x 1 add up to exactly 2^53; the header's 16 and the trainer's 512 bytes
    // bring it to 9007199254741520. Each part keeps its number in JSON while the sum becomes null.
    QTest::newRow("each below 2^53, with the trainer not")
        << Nes20(0xCB, 0xC8, 0x04, 0xFF)
        << QStringList{"PRG ROM:               2^50 x 7 = 7881299347898368 bytes",
                       "CHR ROM:               2^50 x 1 = 1125899906842624 bytes",
                       "size by header:        9007199254741520 bytes (header, trainer, PRG and CHR ROM), too "
                       "large to be real"}
        << QStringList{R"("prgSize": 7881299347898368)", R"("chrSize": 1125899906842624)", R"("fileSize": null)",
                       R"("tooLargeToBeReal": true)"};
    // Exponent 0 is valid and gives one byte, in the singular. 0x29 is 001010 01, so 2^10 x 3, and
    // 1 + 3072 + 16 = 3089.
    QTest::newRow("small: one byte and 2^10 x 3")
        << Nes20(0x00, 0x29, 0, 0xFF)
        << QStringList{"PRG ROM:               2^0 x 1 = 1 byte", "CHR ROM:               2^10 x 3 = 3072 bytes",
                       "size by header:        3089 bytes (header, trainer, PRG and CHR ROM)"}
        << QStringList{R"("prgSize": 1)",
                       R"("chrSize": 3072)",
                       R"("prgSizeForm": "2^0 x 1")",
                       R"("chrSizeForm": "2^10 x 3")",
                       R"("fileSize": 3089)",
                       R"("tooLargeToBeReal": false)"};
    // The length is given because the literal holds NUL bytes. 2 x 16384 + 2 x 8192 + 16 = 49168,
    // with no remark after it.
    QTest::newRow("iNES, the file's own size")
        << QByteArray("NES\x1A\x02\x02\0\0\0\0\0\0\0\0\0\0", 16)
        << QStringList{"size by header:        49168 bytes (header, trainer, PRG and CHR ROM)"}
        << QStringList{R"("fileSize": 49168)", R"("prgSizeForm": null)", R"("tooLargeToBeReal": false)"};
}

void TestInfoSizes::sizesByHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, json);

    RomFixture f;
    QByteArray bytes = RomFixture::MakeBytes(kFullRomSize, 5);
    // Replaces as many bytes as the header has, so the file keeps its length.
    bytes.replace(0, header.size(), header);
    const QString rom = f.Write(QStringLiteral("game.nes"), bytes);

    const CliResult text = RunCli({"info", rom});
    // An impossible size is something to report, not a failure: nothing on stderr and exit code 0.
    QCOMPARE(text.err, QString());
    QCOMPARE(text.code, 0);
    const QStringList report = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
    // Compares whole lines, so a remark added to or missing from the end of a line fails the row.
    for (const QString& line : lines)
        QVERIFY2(report.contains(line),
                 qPrintable(line + QStringLiteral("\nnot in\n") + report.join(QLatin1Char('\n'))));

    const CliResult asJson = RunCli({"info", rom, "--json"});
    QCOMPARE(asJson.code, 0);
    QJsonParseError error;
    QVERIFY(QJsonDocument::fromJson(asJson.out, &error).isObject());
    QCOMPARE(error.error, QJsonParseError::NoError);
    // As text: a number is to be exact, as its digits are written.
    for (const QString& member : json)
        QVERIFY2(asJson.out.contains(member.toUtf8()), qPrintable(member + QStringLiteral("\nnot in\n") + asJson.out));
}

// Supplies a main without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestInfoSizes)
#include "tst_infosizes.moc"

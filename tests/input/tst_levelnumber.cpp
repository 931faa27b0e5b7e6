/*
 * Checks how typed text becomes a level number: which texts are decimal numbers at all, which of
 * those name a level from 1 to 112, and how halves are rounded. The tables hold the texts and the
 * expected outcome; for the grammar the expected value comes from strtod, run in the C locale as
 * an independent reference. The last test repeats a few texts under German and French settings.
 * Locales belong to the whole process, so each helper or test that changes one for good reading
 * puts it back before a comparison can end the test.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <QLocale>
#include <QTest>

#include "input/LevelNumber.h"

namespace {

// strtod in the C locale on the text without its blanks: the reference value of a number.
// strtod also reads hexadecimal, "nan" and "inf", so it only serves texts known to be decimal.
double CReference(std::string_view text, bool& consumedAll)
{
    // Drops only spaces and tabs, the blanks the grammar allows. strtod skips leading white space
    // by itself but stops at trailing blanks, so without the second loop " 7 " would not count as
    // fully read.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // strtod needs a terminating NUL, which a view does not promise.
    const std::string copy(text);
    // Copied into a string because the pointer setlocale returns may no longer hold the old name
    // after the next call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // The process may run under a locale with a decimal comma, where strtod would stop at the
    // point of "1.5" and return 1.
    std::setlocale(LC_NUMERIC, "C");
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    std::setlocale(LC_NUMERIC, saved.c_str());
    // False when strtod stopped early, as it does at the first character it cannot use, so the
    // caller can tell a value for the whole text from one for its beginning.
    consumedAll = end == copy.c_str() + copy.size();
    return value;
}

// A locale from a list of spellings, or empty when the machine has none of them.
std::string SetFirstLocale(std::initializer_list<const char*> names)
{
    // Platforms spell the same locale differently. setlocale returns null for a name it does not
    // know and changes nothing, so the loop can go on; the first that works stays set, and
    // restoring is up to the caller.
    for (const char* name : names) {
        if (const char* set = std::setlocale(LC_ALL, name))
            return set;
    }
    // Empty also tells the caller that the C locale is still what it was.
    return {};
}

// Passes the size along so that a NUL inside the text survives: the five bytes of "7\0abc" stay
// five and do not shrink to "7".
std::string Bytes(const QByteArray& text)
{
    return std::string(text.constData(), static_cast<std::size_t>(text.size()));
}

} // namespace

// The grammar tests call ParseLevelText, the level and locale tests LevelFromText, and the
// rounding test RoundHalfEven by itself, so a failure shows which step went wrong.
class tst_LevelNumber : public QObject {
    Q_OBJECT

private slots:
    void grammar_data();
    void grammar();
    void level_data();
    void level();
    void roundHalfEven_data();
    void roundHalfEven();
    void userLocale_data();
    void userLocale();
};

void tst_LevelNumber::grammar_data()
{
    // UTF-8 bytes, as the window hands over the text box's contents.
    QTest::addColumn<QByteArray>("text");
    // Says only whether the text is a number, not whether it is a level: 0, 113 and -3 are true
    // here and refused in level_data().
    QTest::addColumn<bool>("isNumber");

    QTest::newRow("integer") << QByteArray("1") << true;
    QTest::newRow("last level") << QByteArray("112") << true;
    QTest::newRow("zero") << QByteArray("0") << true;
    QTest::newRow("past the last") << QByteArray("113") << true;
    QTest::newRow("fraction") << QByteArray("112.01") << true;
    QTest::newRow("half") << QByteArray("0.5") << true;
    QTest::newRow("point, no fraction digits") << QByteArray("1.") << true;
    QTest::newRow("point, no integer digits") << QByteArray(".5") << true;
    QTest::newRow("exponent") << QByteArray("1e2") << true;
    QTest::newRow("capital exponent") << QByteArray("1E2") << true;
    QTest::newRow("signed exponent") << QByteArray("1e+2") << true;
    QTest::newRow("negative exponent") << QByteArray("250e-1") << true;
    QTest::newRow("fraction and exponent") << QByteArray("1.12e2") << true;
    QTest::newRow("plus sign") << QByteArray("+3") << true;
    QTest::newRow("minus sign") << QByteArray("-3") << true;
    QTest::newRow("negative zero") << QByteArray("-0") << true;
    QTest::newRow("spaces around") << QByteArray(" 7 ") << true;
    QTest::newRow("tabs around") << QByteArray("\t7\t") << true;
    QTest::newRow("spaces and tabs around") << QByteArray(" \t 7 \t ") << true;
    // More digits than a double can hold must not count as an error or as overflow; the value is
    // simply 7.
    QTest::newRow("leading zeros") << QByteArray("000000000000000000000000000000000000000007") << true;
    QTest::newRow("long fraction") << QByteArray("7.00000000000000000000000000000000000000000001") << true;
    // Too large for a double is still a number: the value becomes infinity, and refusing it is
    // left to the range check. Likewise "1e-400" further down reads as zero.
    QTest::newRow("overflows a double") << QByteArray("1e400") << true;
    QTest::newRow("negative overflow") << QByteArray("-1e400") << true;
    QTest::newRow("huge exponent") << QByteArray("1e99999999999999999999") << true;
    QTest::newRow("underflows a double") << QByteArray("1e-400") << true;
    // Below the smallest normal double, yet not zero, so the value must keep the digits a
    // subnormal has room for.
    QTest::newRow("subnormal") << QByteArray("1e-310") << true;
    // Zero stays zero whatever the exponent, so a large exponent alone must not lead to infinity.
    QTest::newRow("zero, huge exponent") << QByteArray("0e99999") << true;
    QTest::newRow("tiny mantissa, big exponent") << QByteArray("0.0000000000000000000001e22") << true;
    QTest::newRow("401 digits") << (QByteArray("1") + QByteArray(400, '0')) << true;
    // The 1 is the 401st decimal, so the value is 10^-401 * 10^402 = 10. Cutting off digits or
    // judging the exponent by itself would give zero or infinity.
    QTest::newRow("400 zeros, then exponent") << (QByteArray("0.") + QByteArray(400, '0') + "1e402") << true;

    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("blanks only") << QByteArray("   ") << false;
    QTest::newRow("tabs only") << QByteArray("\t\t") << false;
    QTest::newRow("letters") << QByteArray("abc") << false;
    QTest::newRow("digits then letters") << QByteArray("12abc") << false;
    // From here to the hexadecimal floats stand texts that strtod would accept. They have to be
    // refused by the grammar itself.
    QTest::newRow("nan") << QByteArray("nan") << false;
    QTest::newRow("NaN") << QByteArray("NaN") << false;
    QTest::newRow("inf") << QByteArray("inf") << false;
    QTest::newRow("-infinity") << QByteArray("-infinity") << false;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false;
    QTest::newRow("hexadecimal float") << QByteArray("0X1p4") << false;
    QTest::newRow("basic hexadecimal") << QByteArray("&H10") << false;
    QTest::newRow("basic octal") << QByteArray("&O17") << false;
    QTest::newRow("point alone") << QByteArray(".") << false;
    QTest::newRow("sign alone") << QByteArray("+") << false;
    QTest::newRow("sign and point") << QByteArray("-.") << false;
    QTest::newRow("exponent without digits") << QByteArray("1e") << false;
    QTest::newRow("signed exponent without digits") << QByteArray("1e+") << false;
    QTest::newRow("exponent alone") << QByteArray("e2") << false;
    QTest::newRow("point and exponent") << QByteArray(".e2") << false;
    QTest::newRow("fractional exponent") << QByteArray("1e2.5") << false;
    QTest::newRow("two points") << QByteArray("1.2.3") << false;
    QTest::newRow("two signs") << QByteArray("--1") << false;
    QTest::newRow("mixed signs") << QByteArray("+-1") << false;
    // Blanks may surround the number but not part the sign from its digits.
    QTest::newRow("sign after blank") << QByteArray("- 1") << false;
    QTest::newRow("decimal comma") << QByteArray("1,5") << false;
    QTest::newRow("thousands comma") << QByteArray("1,000") << false;
    QTest::newRow("thousands blank") << QByteArray("1 000") << false;
    QTest::newRow("digit separator") << QByteArray("1_000") << false;
    QTest::newRow("currency before") << QByteArray("$5") << false;
    QTest::newRow("currency after") << QByteArray("5$") << false;
    // Digits of other scripts arrive as several UTF-8 bytes, none of them an ASCII digit, and are
    // refused.
    QTest::newRow("arabic-indic digit") << QByteArray("\u0661") << false;
    QTest::newRow("fullwidth digit") << QByteArray("\uFF17") << false;
    // Only the space and the tab are blanks. A no-break space, a line feed or a carriage return
    // makes the text no number, although C's own white space includes the last two.
    QTest::newRow("no-break space before") << QByteArray("\u00A07") << false;
    QTest::newRow("line feed after") << QByteArray("7\n") << false;
    QTest::newRow("carriage return before") << QByteArray("\r7") << false;
    // The length keeps what follows the NUL. Without it the array would hold just "7" and be a
    // number.
    QTest::newRow("NUL inside") << QByteArray("7\0abc", 5) << false;
}

void tst_LevelNumber::grammar()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isNumber);

    const std::string bytes = Bytes(text);
    const std::optional<double> value = zunk::ParseLevelText(bytes);
    // Returns after this for refused texts, because the reference would still give values for some
    // of them, such as 16 for "0x10".
    QCOMPARE(value.has_value(), isNumber);
    if (!isNumber)
        return;
    // A reference that stopped early would hold the value of a prefix, and the comparison would
    // then mean nothing.
    bool consumedAll = false;
    const double expected = CReference(bytes, consumedAll);
    QVERIFY2(consumedAll, "the reference did not read the whole text");
    // Bit for bit, so a sign or a rounding step of its own would show.
    QCOMPARE(std::signbit(*value), std::signbit(expected));
    // Zero and negative zero compare equal, so "-0" depends on the sign check before this one.
    QCOMPARE(*value, expected);
}

// The range is checked on the value as read and not after rounding: 0.99 and 112.01 are refused
// although they would round to 1 and 112.
void tst_LevelNumber::level_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("level"); // 0: not a level

    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("112") << QByteArray("112") << 112;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("113") << QByteArray("113") << 0;
    QTest::newRow("112.01") << QByteArray("112.01") << 0;
    QTest::newRow("0.99") << QByteArray("0.99") << 0;
    QTest::newRow("0.5") << QByteArray("0.5") << 0;
    QTest::newRow("-3") << QByteArray("-3") << 0;
    QTest::newRow("-0") << QByteArray("-0") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("blanks only") << QByteArray("  ") << 0;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    // A half goes to the even neighbour, so both 1.5 and 2.5 give 2, and 3.5 gives 4.
    QTest::newRow("1.5 to even") << QByteArray("1.5") << 2;
    QTest::newRow("2.5 to even") << QByteArray("2.5") << 2;
    QTest::newRow("3.5 to even") << QByteArray("3.5") << 4;
    QTest::newRow("111.5 to even") << QByteArray("111.5") << 112;
    QTest::newRow("112.5 beyond") << QByteArray("112.5") << 0;
    QTest::newRow("1.4 down") << QByteArray("1.4") << 1;
    QTest::newRow("1.6 up") << QByteArray("1.6") << 2;
    QTest::newRow("1.0 exactly") << QByteArray("1.0") << 1;
    // The bounds and the halves apply to the double the text reads as.
    QTest::newRow("just above 2.5 as a double") << QByteArray("2.5000000000000004") << 3;
    // Doubles between 1 and 2 are about 2.2e-16 apart. The extra 1e-16 is less than half of that,
    // so the text reads as 1.5 and rounds to 2.
    QTest::newRow("reads as exactly 1.5") << QByteArray("1.5000000000000001") << 2;
    // Near 112 doubles are about 1.4e-14 apart: an extra 1e-15 vanishes and leaves exactly 112,
    // while the 2e-14 of the next row reaches the next double and is out of range.
    QTest::newRow("reads as exactly 112") << QByteArray("112.000000000000001") << 112;
    QTest::newRow("reads above 112") << QByteArray("112.00000000000002") << 0;
    QTest::newRow("blanks around") << QByteArray(" 7 ") << 7;
    QTest::newRow("tabs around") << QByteArray("\t7\t") << 7;
    QTest::newRow("1e2") << QByteArray("1e2") << 100;
    // The exponent is applied before the range check: 11200 * 10^-2 is 112.
    QTest::newRow("11200e-2") << QByteArray("11200e-2") << 112;
    QTest::newRow("+3") << QByteArray("+3") << 3;
    QTest::newRow("1.") << QByteArray("1.") << 1;
    QTest::newRow(".5e1") << QByteArray(".5e1") << 5;
    QTest::newRow("nan") << QByteArray("nan") << 0;
    QTest::newRow("inf") << QByteArray("inf") << 0;
    QTest::newRow("0x10, 16 if read as hexadecimal") << QByteArray("0x10") << 0;
    QTest::newRow("&H10") << QByteArray("&H10") << 0;
    QTest::newRow("1,5") << QByteArray("1,5") << 0;
    // Infinity fails the upper bound, and the zero that "1e-400" reads as fails the lower one.
    QTest::newRow("1e400") << QByteArray("1e400") << 0;
    QTest::newRow("1e-400") << QByteArray("1e-400") << 0;
}

void tst_LevelNumber::level()
{
    QFETCH(QByteArray, text);
    QFETCH(int, level);

    // Level 0 does not exist, so the table can use 0 for "no level" and the first comparison
    // checks just that.
    const std::optional<std::int16_t> got = zunk::LevelFromText(Bytes(text));
    QCOMPARE(got.has_value(), level != 0);
    if (got)
        QCOMPARE(int(*got), level);
}

// Rounding alone knows no range: 112.5 gives 112 here, although as a level it is refused.
void tst_LevelNumber::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");

    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("111.5") << 111.5 << 112.0;
    QTest::newRow("112.5") << 112.5 << 112.0;
    QTest::newRow("1.4") << 1.4 << 1.0;
    QTest::newRow("1.6") << 1.6 << 2.0;
    // The neighbouring doubles on either side of 2.5 show that only an exact half is a tie.
    QTest::newRow("below a half") << std::nextafter(2.5, 0.0) << 2.0;
    QTest::newRow("above a half") << std::nextafter(2.5, 3.0) << 3.0;
    QTest::newRow("integer") << 7.0 << 7.0;
    QTest::newRow("-1.5") << -1.5 << -2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    // This is 2^52 - 0.5. The integers around it are 2^52 - 1, which is odd, and 2^52, so it goes
    // up.
    QTest::newRow("largest odd half") << 4503599627370495.5 << 4503599627370496.0;
    // Beyond 2^52 a double has no fraction and must come back unchanged. The literal is 2^53 + 1,
    // which a double cannot hold; both columns store 2^53.
    QTest::newRow("beyond fractions") << 9007199254740993.0 << 9007199254740993.0;
}

// Each value is checked twice, against the table and against the library's rounding, which also
// guards the table itself.
void tst_LevelNumber::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);

    QCOMPARE(zunk::RoundHalfEven(value), rounded);
    // The default floating-point rounding mode is to nearest, ties to even.
    QCOMPARE(zunk::RoundHalfEven(value), std::nearbyint(value));
}

void tst_LevelNumber::userLocale_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("level");

    QTest::newRow("decimal point") << QByteArray("1.5") << 2;
    QTest::newRow("decimal comma") << QByteArray("1,5") << 0;
    // Read the German way, "1.000" would be a thousand and so no level; here the point stays a
    // decimal point and the text is level 1.
    QTest::newRow("thousands point") << QByteArray("1.000") << 1;
    QTest::newRow("exponent") << QByteArray("1.12e2") << 112;
    QTest::newRow("bound") << QByteArray("112.01") << 0;
}

void tst_LevelNumber::userLocale()
{
    QFETCH(QByteArray, text);
    QFETCH(int, level);

    // Both locales are saved before the first change, the C one as a copy of its name. A
    // default-constructed QLocale is the current default.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QLocale savedQt;
    const struct Case {
        std::initializer_list<const char*> names;
        QLocale qt;
    } cases[] = {
        {{"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}, QLocale(QLocale::German, QLocale::Germany)},
        {{"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "French_France.1252"}, QLocale(QLocale::French, QLocale::France)},
    };
    int localesSet = 0;
    for (const Case& c : cases) {
        const std::string set = SetFirstLocale(c.names);
        localesSet += !set.empty();
        // Set even when the C locale is missing, so a parser that followed Qt's default locale
        // would still be caught.
        QLocale::setDefault(c.qt);
        const std::optional<std::int16_t> got = zunk::LevelFromText(Bytes(text));
        // Both are restored before the comparisons, since a failing QCOMPARE returns from the test
        // at once and would leave the changed locale to the tests after it.
        std::setlocale(LC_ALL, saved.c_str());
        QLocale::setDefault(savedQt);
        QCOMPARE(got.has_value(), level != 0);
        if (got)
            QCOMPARE(int(*got), level);
    }
    // The comparisons above have already passed at this point. The skip only reports that the C
    // library's locale was never changed, where a plain pass would claim more than was tested.
    if (localesSet == 0)
        QSKIP("no German or French C locale is installed here; only Qt's default locale was changed");
}

QTEST_MAIN(tst_LevelNumber)
#include "tst_levelnumber.moc"

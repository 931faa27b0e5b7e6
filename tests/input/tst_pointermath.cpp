/*
 * Checks the arithmetic between a pointer position and what is shown for it: snapping to cells of
 * 16 pixels, finding the cell's index in a grid of 28 columns and 24 rows, converting to pixels,
 * and writing numbers as text. The extreme results of snapping appear again as inputs of the index
 * and pixel tables, so NaN, infinity and far positions are followed through the steps. The texts
 * are compared with fixed strings, with to_chars on many random values, and under a locale with a
 * decimal comma.
 */
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <QTest>

#include "input/PointerMath.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMaxFloat = std::numeric_limits<float>::max();

} // namespace

// Each step is tested by itself with exact inputs, so a row in one table does not depend on
// another step being right.
class TestPointerMath : public QObject {
    Q_OBJECT

private slots:
    // After rounding to an integer the value goes to a multiple of 16 toward zero. 37 gives 32,
    // while -15 gives 0 and -31 gives -16, so the values that snap to 0 run from -15 to 15.
    void snapToCell_data()
    {
        QTest::addColumn<float>("v");
        QTest::addColumn<float>("snapped");
        QTest::newRow("0") << 0.0f << 0.0f;
        QTest::newRow("1") << 1.0f << 0.0f;
        QTest::newRow("15") << 15.0f << 0.0f;
        QTest::newRow("16") << 16.0f << 16.0f;
        QTest::newRow("31") << 31.0f << 16.0f;
        QTest::newRow("32") << 32.0f << 32.0f;
        QTest::newRow("37") << 37.0f << 32.0f;
        QTest::newRow("432") << 432.0f << 432.0f;
        QTest::newRow("447") << 447.0f << 432.0f;
        QTest::newRow("448") << 448.0f << 448.0f;
        QTest::newRow("-1") << -1.0f << 0.0f;
        QTest::newRow("-15") << -15.0f << 0.0f;
        QTest::newRow("-16") << -16.0f << -16.0f;
        QTest::newRow("-31") << -31.0f << -16.0f;
        QTest::newRow("-32") << -32.0f << -32.0f;
        // Rounding to the nearest integer comes first, halves to the even one.
        QTest::newRow("7.5 -> 8") << 7.5f << 0.0f;
        QTest::newRow("8") << 8.0f << 0.0f;
        QTest::newRow("15.4 -> 15") << 15.4f << 0.0f;
        // Both 15.5 and 16.5 become 16, the even integer, and stay there. Dropping the fraction
        // first would send 15.5 to 0.
        QTest::newRow("15.5 -> 16") << 15.5f << 16.0f;
        QTest::newRow("16.5 -> 16") << 16.5f << 16.0f;
        QTest::newRow("31.5 -> 32") << 31.5f << 32.0f;
        QTest::newRow("32.5 -> 32") << 32.5f << 32.0f;
        QTest::newRow("447.5 -> 448") << 447.5f << 448.0f;
        // 446.5 goes to 446, which is 27 * 16 + 14, so the result is 432. One pixel further, 447.5
        // goes to 448 and leaves the last column.
        QTest::newRow("446.5 -> 446") << 446.5f << 432.0f;
        QTest::newRow("-0.5 -> 0") << -0.5f << 0.0f;
        QTest::newRow("-15.5 -> -16") << -15.5f << -16.0f;
        QTest::newRow("-16.5 -> -16") << -16.5f << -16.0f;
        QTest::newRow("-14.5 -> -14") << -14.5f << 0.0f;
        QTest::newRow("-0") << -0.0f << 0.0f;
        // Beyond the 32-bit range the nearest integer saturates.
        QTest::newRow("1e9") << 1.0e9f << 1.0e9f;
        // The integer stops at 2147483647, and the largest multiple of 16 within it is 2147483632.
        // As a float both that literal and the result are 2^31, since floats just below are 128
        // apart.
        QTest::newRow("3e9") << 3.0e9f << 2147483632.0f;
        // The lower limit, -2^31, is a multiple of 16 itself and needs no further step.
        QTest::newRow("-3e9") << -3.0e9f << -2147483648.0f;
        QTest::newRow("max float") << kMaxFloat << 2147483632.0f;
        QTest::newRow("+inf") << kInf << 2147483632.0f;
        QTest::newRow("-inf") << -kInf << -2147483648.0f;
    }
    void snapToCell()
    {
        QFETCH(float, v);
        QFETCH(float, snapped);
        const float got = zunk::SnapToCell(v);
        QCOMPARE(got, snapped);
        // Negative zero compares equal to zero, so the sign needs a check of its own: -0.5, -15
        // and -0 must all give plain zero.
        QVERIFY(!std::signbit(got) || got != 0.0f);
    }

    // NaN equals nothing, itself included, hence isnan. Because it is kept and not turned into
    // some cell, CellIndexOf can still refuse it.
    void snapKeepsNaN() { QVERIFY(std::isnan(zunk::SnapToCell(std::nanf("")))); }

    // The index is row * 28 + column: x 32 and y 16 are column 2 of row 1, so 28 + 2 = 30, and the
    // last cell is 23 * 28 + 27 = 671.
    void cellIndexOf_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("index"); // -1: not a cell of the grid
        QTest::newRow("cell 0") << 0.0f << 0.0f << 0;
        QTest::newRow("cell 1") << 16.0f << 0.0f << 1;
        QTest::newRow("cell 27") << 432.0f << 0.0f << 27;
        QTest::newRow("cell 28") << 0.0f << 16.0f << 28;
        QTest::newRow("cell 30") << 32.0f << 16.0f << 30;
        QTest::newRow("cell 644") << 0.0f << 368.0f << 644;
        QTest::newRow("cell 671") << 432.0f << 368.0f << 671;
        // The column must be checked before it is combined with the row: 1 * 28 - 1 = 27 would be
        // a valid index, but of the last cell in the row above.
        QTest::newRow("column -1") << -16.0f << 16.0f << -1;
        // The same on the right: column 28 of row 0 would pass for cell 28, the first of the next
        // row.
        QTest::newRow("column 28") << 448.0f << 0.0f << -1;
        QTest::newRow("column 28 of the last row") << 448.0f << 368.0f << -1;
        QTest::newRow("column -1 of row 0") << -16.0f << 0.0f << -1;
        QTest::newRow("row -1") << 0.0f << -16.0f << -1;
        QTest::newRow("row 24") << 0.0f << 384.0f << -1;
        QTest::newRow("row 24, column 27") << 432.0f << 384.0f << -1;
        // The limits SnapToCell gives for far positions; the index must be refused without
        // overflowing on the way.
        QTest::newRow("far away") << 2147483632.0f << -2147483648.0f << -1;
        QTest::newRow("NaN x") << std::nanf("") << 0.0f << -1;
        QTest::newRow("NaN y") << 0.0f << std::nanf("") << -1;
        QTest::newRow("inf") << kInf << 0.0f << -1;
        QTest::newRow("-inf") << 0.0f << -kInf << -1;
        // A point inside a cell that is not its origin still names that cell, never a neighbour.
        QTest::newRow("inside cell 27") << 440.0f << 0.0f << 27;
        QTest::newRow("last pixel of cell 671") << 447.0f << 383.0f << 671;
        // No rounding happens here: 15.9 is still in cell 0, while SnapToCell would first round it
        // to 16.
        QTest::newRow("inside cell 0") << 15.9f << 15.9f << 0;
    }
    void cellIndexOf()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(int, index);
        const std::optional<int> got = zunk::CellIndexOf(x, y);
        QCOMPARE(got.value_or(-1), index);
    }

    // Rows with `exact` false leave the precise pixel open and fix only the side, because any
    // place far enough out will do.
    void toPixel_data()
    {
        QTest::addColumn<float>("v");
        QTest::addColumn<int>("pixel"); // or, for far values, the sign of the side they land on
        QTest::addColumn<bool>("exact");
        QTest::newRow("0") << 0.0f << 0 << true;
        QTest::newRow("432") << 432.0f << 432 << true;
        QTest::newRow("-16") << -16.0f << -16 << true;
        QTest::newRow("448") << 448.0f << 448 << true;
        QTest::newRow("2147483632") << 2147483632.0f << 1 << false;
        QTest::newRow("-2147483648") << -2147483648.0f << -1 << false;
        QTest::newRow("+inf") << kInf << 1 << false;
        QTest::newRow("-inf") << -kInf << -1 << false;
        // NaN has no side of its own; the expected one is the negative, so it too lands far
        // outside.
        QTest::newRow("NaN") << std::nanf("") << -1 << false;
    }
    void toPixel()
    {
        QFETCH(float, v);
        QFETCH(int, pixel);
        QFETCH(bool, exact);
        // For the far rows the result must lie at least 2^20 = 1048576 pixels out, yet 16 short of
        // the int limits, so that adding or subtracting a cell's width cannot overflow.
        const int got = zunk::ToPixel(v);
        if (exact) {
            QCOMPARE(got, pixel);
            return;
        }
        // Far outside the buffer, with room for a cell's width without overflow.
        if (pixel > 0)
            QVERIFY(got >= 1 << 20 && got <= std::numeric_limits<int>::max() - 16);
        else
            QVERIFY(got <= -(1 << 20) && got >= std::numeric_limits<int>::min() + 16);
    }

    // The texts show at most seven significant digits and no trailing zeros: 123.456789 becomes
    // 123.4568, and 0.1 does not show the error of its float. A seven-digit integer such as
    // 9999999 appears in full, without an exponent.
    void singleText_data()
    {
        QTest::addColumn<float>("v");
        QTest::addColumn<QString>("text");
        QTest::newRow("32") << 32.0f << QStringLiteral("32");
        QTest::newRow("0") << 0.0f << QStringLiteral("0");
        // Negative zero loses its sign here, unlike in FixedText below.
        QTest::newRow("-0") << -0.0f << QStringLiteral("0");
        QTest::newRow("-5") << -5.0f << QStringLiteral("-5");
        QTest::newRow("-16") << -16.0f << QStringLiteral("-16");
        QTest::newRow("432") << 432.0f << QStringLiteral("432");
        QTest::newRow("0.5") << 0.5f << QStringLiteral("0.5");
        QTest::newRow("-0.5") << -0.5f << QStringLiteral("-0.5");
        QTest::newRow("447.5") << 447.5f << QStringLiteral("447.5");
        QTest::newRow("0.1") << 0.1f << QStringLiteral("0.1");
        QTest::newRow("1/3") << 1.0f / 3.0f << QStringLiteral("0.3333333");
        QTest::newRow("123.456789") << 123.456789f << QStringLiteral("123.4568");
        QTest::newRow("1234567") << 1234567.0f << QStringLiteral("1234567");
        QTest::newRow("-1234567") << -1234567.0f << QStringLiteral("-1234567");
        QTest::newRow("9999999") << 9999999.0f << QStringLiteral("9999999");
        QTest::newRow("0.0025") << 0.0025f << QStringLiteral("0.0025");
    }
    void singleText()
    {
        QFETCH(float, v);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(zunk::SingleText(v)), text);
    }

    // All rows use ten decimals, and zeros at the end are kept.
    void fixedText_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<QString>("text");
        QTest::newRow("1/64") << 1.0 / 64 << QStringLiteral("0.0156250000");
        QTest::newRow("0") << 0.0 << QStringLiteral("0.0000000000");
        QTest::newRow("12.25") << 12.25 << QStringLiteral("12.2500000000");
        // Widening a float keeps its error, so the tenth decimal shows 0.1 as the float holds it,
        // 0.10000000149.
        QTest::newRow("a single's 0.1") << double(0.1f) << QStringLiteral("0.1000000015");
        QTest::newRow("-0.5") << -0.5 << QStringLiteral("-0.5000000000");
        QTest::newRow("1e20") << 1.0e20 << QStringLiteral("100000000000000000000.0000000000");
        // Halfway between two texts: to even, as printf rounds.
        QTest::newRow("2^-11, a tie down") << std::ldexp(1.0, -11) << QStringLiteral("0.0004882812");
        // The value is 0.00146484375, a tie at the tenth decimal. The 7 before the final 5 is odd,
        // so it becomes 8, while in the row above the 2 is even and stays.
        QTest::newRow("3 * 2^-11, a tie up") << 3 * std::ldexp(1.0, -11) << QStringLiteral("0.0014648438");
        // 2^-35 is about 2.9e-11, less than half of the last decimal, so the nines round up and
        // the carry runs through to the units.
        QTest::newRow("rounding carries into the units") << 1 - std::ldexp(1.0, -35) << QStringLiteral("1.0000000000");
        // 2^-33 is about 1.2e-10, more than half a unit of the last decimal, so here the nines
        // stay.
        QTest::newRow("just below 2^20") << std::ldexp(1.0, 20) - std::ldexp(1.0, -33)
                                         << QStringLiteral("1048575.9999999999");
        QTest::newRow("2^-61, below the small range") << std::ldexp(1.0, -61) << QStringLiteral("0.0000000000");
        QTest::newRow("-0") << -0.0 << QStringLiteral("-0.0000000000");
    }
    void fixedText()
    {
        QFETCH(double, v);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(zunk::FixedText(v, 10)), text);
    }

    // The render time's text is written without to_chars for small values: it must still be
    // to_chars' text, digit for digit, for every single-precision time and number of decimals.
    void fixedTextAgreesWithToChars()
    {
        // A fixed seed makes a failure come back on the next run.
        std::mt19937 random(27);
        // Draws bit patterns, not values: each exponent then comes up about equally often, so very
        // small times are tested as much as large ones. The upper end is the pattern of 2^21.
        std::uniform_int_distribution<std::uint32_t> bits(0, 0x4A000000u); // 0 to beyond 2^20, positive
        for (int i = 0; i < 200000; ++i) {
            const double v = std::bit_cast<float>(bits(random));
            // Cycles through 0 to 11 decimals while the values go on at random.
            const int decimals = i % 12;
            char expected[zunk::kFixedTextRoom];
            const auto result =
                std::to_chars(expected, expected + sizeof expected, v, std::chars_format::fixed, decimals);
            const std::string text = zunk::FixedText(v, decimals);
            // to_chars writes no terminating NUL, so the end of the expected text is result.ptr.
            // The failure message gives the value with 17 digits, enough to identify the double
            // exactly.
            if (text != std::string_view(expected, result.ptr))
                QFAIL(qPrintable(
                    QStringLiteral("%1 with %2 decimals: %3, not %4")
                        .arg(v, 0, 'g', 17)
                        .arg(decimals)
                        .arg(QString::fromStdString(text), QString::fromLatin1(expected, result.ptr - expected))));
        }
    }

    // The application takes the user's locale at start-up; a decimal comma must not reach a label.
    void numberTextsIgnoreTheLocale()
    {
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        // A failed setlocale changes nothing, so the skip has nothing to put back.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma installed");
        // All three texts are made first and compared only once the locale is restored, because a
        // failing QCOMPARE leaves the test at once.
        const std::string half = zunk::SingleText(-7.5f);
        const std::string third = zunk::SingleText(1.0f / 3.0f);
        const std::string time = zunk::FixedText(1.0 / 64, 10);
        std::setlocale(LC_ALL, saved.c_str());
        QCOMPARE(QString::fromStdString(half), QStringLiteral("-7.5"));
        QCOMPARE(QString::fromStdString(third), QStringLiteral("0.3333333"));
        QCOMPARE(QString::fromStdString(time), QStringLiteral("0.0156250000"));
    }
};

QTEST_MAIN(TestPointerMath)
#include "tst_pointermath.moc"

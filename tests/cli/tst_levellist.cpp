// The level list reader: the forms a user types, in order and without repeats, and one message
// naming the bad part for everything else.
#include <QTest>

#include "cli/CommandFailure.h"
#include "cli/LevelList.h"

// Makes the vector known to Qt's meta-type system, through which the test table stores its values.
// The macro specializes a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Both ends are included: Range(1, 16) gives 16 levels. A first above last gives an empty list.
std::vector<int> Range(int first, int last)
{
    std::vector<int> levels;
    for (int n = first; n <= last; ++n)
        levels.push_back(n);
    return levels;
}

} // namespace

class TestLevelList : public QObject {
    Q_OBJECT

private slots:
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<int>>("levels");
        QTest::newRow("one") << "5" << std::vector<int>{5};
        QTest::newRow("first and last") << "1,112" << std::vector<int>{1, 112};
        QTest::newRow("leading zeros") << "005" << std::vector<int>{5};
        QTest::newRow("range") << "1-16" << Range(1, 16);
        QTest::newRow("range of one") << "7-7" << std::vector<int>{7};
        QTest::newRow("mixed") << "3,7,9-12" << std::vector<int>{3, 7, 9, 10, 11, 12};
        // 12 comes alone and again in 9-12, and 3 comes twice; each is kept once, in rising order.
        QTest::newRow("sorted, repeats once") << "12,3,9-12,3" << std::vector<int>{3, 9, 10, 11, 12};
        QTest::newRow("all") << "all" << Range(1, 112);
        // 5 is already among the 112 levels, so naming it as well changes nothing.
        QTest::newRow("all with more") << "5,all" << Range(1, 112);
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<int>, levels);
        // Vector equality covers order and length, so an unsorted list or a repeat fails here.
        QCOMPARE(zunk::cli::ParseLevelList(text.toStdString()), levels);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString notALevel = QStringLiteral(" is not a level number, a range such as 1-16, or all");
        // An empty text has its own message, unlike an empty part between commas further down.
        QTest::newRow("empty") << ""
                               << "no level given";
        QTest::newRow("zero") << "0"
                              << "'0': levels are numbered 1 to 112";
        QTest::newRow("113") << "113"
                             << "'113': levels are numbered 1 to 112";
        // Read as unsigned long: a check that narrowed it to int first would take this for level 5.
        QTest::newRow("past 32 bits") << "4294967301"
                                      << "'4294967301': levels are numbered 1 to 112";
        // Larger than 64 bits can hold, yet still made of digits, so the answer is about the range
        // of levels and not about the form.
        QTest::newRow("huge") << "99999999999999999999"
                              << "'99999999999999999999': levels are numbered 1 to 112";
        // The message quotes the whole part, not just the end that is out of range.
        QTest::newRow("end past 112") << "100-200"
                                      << "'100-200': levels are numbered 1 to 112";
        QTest::newRow("letters") << "five"
                                 << "'five'" + notALevel;
        QTest::newRow("upper-case ALL") << "ALL"
                                        << "'ALL'" + notALevel;
        QTest::newRow("minus sign") << "-5"
                                    << "'-5'" + notALevel;
        QTest::newRow("plus sign") << "+5"
                                   << "'+5'" + notALevel;
        // The text is split at the comma and the blank stays with its part, as the quotes show.
        QTest::newRow("blank inside") << "3, 7"
                                      << "' 7'" + notALevel;
        QTest::newRow("open range") << "5-"
                                    << "'5-'" + notALevel;
        QTest::newRow("two dashes") << "1-2-3"
                                    << "'1-2-3'" + notALevel;
        QTest::newRow("backwards") << "9-3"
                                   << "'9-3': a range goes from the lower number to the higher";
        // Parts are counted from 1, and the whole text is quoted since the part itself has nothing
        // to show.
        QTest::newRow("empty part") << "3,,7"
                                    << "part 2 of '3,,7' is empty";
        QTest::newRow("trailing comma") << "3,"
                                        << "part 2 of '3,' is empty";
        QTest::newRow("bad after good") << "1-16,x"
                                        << "'x'" + notALevel;
        // Explicit lengths keep the NUL in both strings; a reader that stopped at it would take
        // this for level 5.
        QTest::newRow("NUL byte") << QString::fromLatin1("5\0", 2) << QString::fromLatin1("'5\0'", 4) + notALevel;
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // QFAIL is reached only if nothing is thrown. An exception of another type is not caught
        // here and fails the test too.
        try {
            zunk::cli::ParseLevelList(text.toStdString());
            QFAIL("accepted");
        } catch (const zunk::cli::CommandFailure& failure) {
            QCOMPARE(failure.File(), QStringLiteral("levels"));
            // The whole message is compared, so a change of wording in the reader needs the same
            // change in the table.
            QCOMPARE(failure.Message(), error);
        }
    }
};

QTEST_GUILESS_MAIN(TestLevelList)
#include "tst_levellist.moc"

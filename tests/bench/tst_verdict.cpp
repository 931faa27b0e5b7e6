/*
 * Puts the bench's statistics to the test from both ends: the interval that MedianInterval sets
 * round a median, then the outcome that Judge draws from samples and targets. Ranks and Repeat
 * build samples whose right answer can be worked out by hand. A test function with a _data partner
 * runs once for each row of that table and fetches the row's columns by name, so column names and
 * QFETCH names must agree. In the judge rows a 0 or an empty vector means "not given"; judge()
 * turns it into an untouched Comparison field or a null pointer.
 */
#include <cmath>
#include <vector>

#include <QTest>

#include "bench/Verdict.h"

using zunk::bench::Comparison;
using zunk::bench::Interval;
using zunk::bench::Judge;
using zunk::bench::MedianInterval;
using zunk::bench::Outcome;
using zunk::bench::OutcomeText;

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(Outcome)

namespace {

// 1, 2, ..., n in a shuffled order: the interval's ends are then its ranks.
std::vector<double> Ranks(int n)
{
    // The remainders are a permutation as long as n is no multiple of the prime 7919. For n = 5
    // they give 1, 5, 4, 3, 2. With n = 20000 the largest product is about 158 million, which
    // still fits an int.
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(double((i * 7919) % n + 1));
    return values;
}

std::vector<double> Repeat(double value, int n)
{
    // Round brackets matter: they pick the constructor that takes a count and a value, where
    // braces would ask for a list of two elements.
    return std::vector<double>(std::size_t(n), value);
}

} // namespace

class TestVerdict : public QObject {
    Q_OBJECT

private slots:
    // The ranks of the distribution-free interval of the median, as the binomial tables give them.
    void medianIntervalRanks_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("one value") << 1 << 0.95 << 1.0 << 1.0;
        // Even the whole range of five values covers the median with a chance of 1 - 2 * 0.5^5 =
        // 0.9375, below 0.95, so there is nothing wider to choose.
        QTest::newRow("5 at 95%: too few, whole range") << 5 << 0.95 << 1.0 << 5.0;
        // Ranks 2 to 9 cover 1 - 2 * (1 + 10) / 1024 = 0.979; ranks 3 to 8 would cover 0.891. At
        // 99% the first is too little as well, hence 1 to 10 in the next row.
        QTest::newRow("10 at 95%") << 10 << 0.95 << 2.0 << 9.0;
        QTest::newRow("10 at 99%") << 10 << 0.99 << 1.0 << 10.0;
        QTest::newRow("20 at 95%") << 20 << 0.95 << 6.0 << 15.0;
        QTest::newRow("20 at 99%") << 20 << 0.99 << 4.0 << 17.0;
        QTest::newRow("100 at 95%") << 100 << 0.95 << 40.0 << 61.0;
    }
    void medianIntervalRanks()
    {
        QFETCH(int, n);
        QFETCH(double, level);
        QFETCH(double, low);
        QFETCH(double, high);
        const Interval interval = MedianInterval(Ranks(n), level);
        QCOMPARE(interval.low, low);
        QCOMPARE(interval.high, high);
        QVERIFY(interval.low <= interval.middle && interval.middle <= interval.high);
    }

    // Past 1,074 values 0.5^n is no double: the interval must still be the normal one, about
    // 2.576 standard deviations (sqrt(n) / 2) either side of the middle rank.
    void medianIntervalOfManyValues()
    {
        const int n = 20000;
        const Interval interval = MedianInterval(Ranks(n), 0.99);
        // About 182.2 ranks for n = 20000, so the ends are expected near 9817.8 and 10183.2. The
        // tolerance of 2 leaves room for rounding to whole ranks.
        const double halfWidth = 2.576 * std::sqrt(double(n)) / 2.0;
        QVERIFY2(std::abs(interval.low - (n / 2.0 - halfWidth)) <= 2.0, qPrintable(QString::number(interval.low)));
        QVERIFY2(std::abs(interval.high - (n / 2.0 + 1.0 + halfWidth)) <= 2.0,
                 qPrintable(QString::number(interval.high)));
    }

    void judge_data()
    {
        QTest::addColumn<std::vector<double>>("figure");
        QTest::addColumn<std::vector<double>>("floor");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<double>("maxRatio"); // 0: none
        QTest::addColumn<double>("below");    // 0: none
        QTest::addColumn<Outcome>("outcome");

        // Pairs whose ratios run 0.9, 0.92, ... 1.3 (21 of them), the median 1.1.
        std::vector<double> spread;
        for (int i = 0; i <= 20; ++i)
            spread.push_back(0.9 + 0.02 * i);
        const std::vector<double> ones = Repeat(1.0, 21);

        QTest::newRow("paired, clear pass")
            << Repeat(1.0, 30) << Repeat(1.0, 30) << true << 1.1 << 0.0 << Outcome::Pass;
        // All thirty ratios are 1.1 with no spread, and a ratio equal to the target passes.
        QTest::newRow("paired, at the target")
            << Repeat(1.1, 30) << Repeat(1.0, 30) << true << 1.1 << 0.0 << Outcome::Pass;
        QTest::newRow("paired, clear miss")
            << Repeat(1.2, 30) << Repeat(1.0, 30) << true << 1.1 << 0.0 << Outcome::Miss;
        QTest::newRow("paired, straddles") << spread << ones << true << 1.1 << 0.0 << Outcome::TooClose;
        // Measured ratios must clear the target by the margin; exact ones need not.
        std::vector<double> near;
        // The medians are 1.0695 for near, 1.0395 for clear and 1.1295 for over. Against 1.1 that
        // is about 2.8% under, 5.5% under and 2.7% over, so the margin must lie between the first
        // two.
        std::vector<double> clear;
        std::vector<double> over;
        for (int i = 0; i < 20; ++i) {
            near.push_back(1.06 + 0.001 * i);
            clear.push_back(1.03 + 0.001 * i);
            over.push_back(1.12 + 0.001 * i);
        }
        QTest::newRow("paired, under the target by less than the margin")
            << near << Repeat(1.0, 20) << true << 1.1 << 0.0 << Outcome::TooClose;
        QTest::newRow("paired, under the target by more than the margin")
            << clear << Repeat(1.0, 20) << true << 1.1 << 0.0 << Outcome::Pass;
        QTest::newRow("paired, over the target by less than the margin")
            << over << Repeat(1.0, 20) << true << 1.1 << 0.0 << Outcome::TooClose;
        QTest::newRow("exact sizes, equal to the target")
            << std::vector<double>{69} << std::vector<double>{69} << true << 1.0 << 0.0 << Outcome::Pass;
        // A neighbour that slows every other round five-fold slows both sides of those pairs:
        // their ratios stay 1.05, while the sides' own medians tell nothing.
        std::vector<double> loaded;
        for (int i = 0; i < 20; ++i)
            loaded.push_back(i % 2 ? 5.0 : 1.0);
        std::vector<double> loadedFigure;
        for (double v : loaded)
            loadedFigure.push_back(v * 1.05);
        QTest::newRow("paired, load shared by both sides")
            << loadedFigure << loaded << true << 1.1 << 0.0 << Outcome::Pass;
        QTest::newRow("unpaired, the same samples")
            << loadedFigure << loaded << false << 1.1 << 0.0 << Outcome::TooClose;
        // Eight ratios of 1 remain. The ninth pair would divide 9 by 0 and has to drop out as a
        // pair, not just on the floor's side.
        QTest::newRow("a zero floor sample is left out")
            << std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 9} << std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 0} << true
            << 1.1 << 0.0 << Outcome::Pass;
        QTest::newRow("unpaired, medians far apart")
            << Repeat(3.0, 20) << Repeat(1.0, 5) << false << 2.0 << 0.0 << Outcome::Miss;
        QTest::newRow("unpaired, medians' intervals overlap the target")
            << spread << ones << false << 1.1 << 0.0 << Outcome::TooClose;
        QTest::newRow("below, clear") << Repeat(0.05, 20) << std::vector<double>{} << true << 0.0 << 0.1
                                      << Outcome::Pass;
        QTest::newRow("below, equal is a miss")
            << Repeat(0.1, 20) << std::vector<double>{} << true << 0.0 << 0.1 << Outcome::Miss;
        // The ratio is 1.0, within 1.1, but 0.2 is not below 0.1: one missed target decides the
        // outcome.
        QTest::newRow("ratio passes, below misses")
            << Repeat(0.2, 20) << Repeat(0.2, 20) << true << 1.1 << 0.1 << Outcome::Miss;
        QTest::newRow("ratio straddles, below passes") << spread << ones << true << 1.1 << 2.0 << Outcome::TooClose;
        QTest::newRow("no target") << Repeat(5.0, 20) << Repeat(1.0, 20) << true << 0.0 << 0.0 << Outcome::NoTarget;
        QTest::newRow("no figure") << std::vector<double>{} << Repeat(1.0, 20) << true << 1.1 << 0.0 << Outcome::Failed;
        QTest::newRow("ratio target, no floor")
            << Repeat(1.0, 20) << std::vector<double>{} << true << 1.1 << 0.0 << Outcome::Failed;
    }
    void judge()
    {
        QFETCH(std::vector<double>, figure);
        QFETCH(std::vector<double>, floor);
        QFETCH(bool, paired);
        QFETCH(double, maxRatio);
        QFETCH(double, below);
        QFETCH(Outcome, outcome);
        Comparison comparison;
        if (maxRatio > 0)
            comparison.maxRatio = maxRatio;
        if (below > 0)
            comparison.below = below;
        // An empty column becomes a null pointer, which is how the rows without a figure or a
        // floor reach Judge.
        const auto judgement =
            Judge(comparison, figure.empty() ? nullptr : &figure, floor.empty() ? nullptr : &floor, paired);
        // Compared as texts so that a failure prints words; two outcomes are told apart here as
        // far as their texts differ.
        QCOMPARE(QString::fromLatin1(OutcomeText(judgement.outcome)), QString::fromLatin1(OutcomeText(outcome)));
    }
};

QTEST_GUILESS_MAIN(TestVerdict)
#include "tst_verdict.moc"

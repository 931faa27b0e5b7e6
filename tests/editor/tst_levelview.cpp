/*
 * Checks how the level editor redraws its 28 x 24 grid of 16-pixel tiles: what lands in the back
 * buffer, when it reaches the screen and which render time the label ends up with. Tests fill the
 * global LevelTiles directly or by loading a ROM level, call Affiche, and compare the view's
 * Surface() with palette images and with the pixels on the screen. Injected clocks double as
 * probes, because a redraw reads the clock between cells and so lets a test look at the window
 * half drawn. The grid and the open ROM belong to the whole process, not to one window.
 */
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QTest>

#include "EditorWindow.h"
#include "PaintCounter.h"
#include "editor/FastLabel.h"
#include "editor/LevelView.h"
#include "level/mdl_Const.h"

using zunk::test::EditorWindow;
using zunk::test::PaintCounter;

namespace {

// The 2-pixel ring around a box's drawing area, as the screen shows it, with the inside blanked.
QImage BorderRing(const PictureBox* box)
{
    QImage ring = EditorWindow::Screen(box, box->rect());
    const QRect inside(PictureBox::kBorder, PictureBox::kBorder, box->width() - 2 * PictureBox::kBorder,
                       box->height() - 2 * PictureBox::kBorder);
    // Blanking the inside lets two rings be compared with one image comparison even when the grid
    // between them has changed.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ring.setPixel(x, y, 0);
    return ring;
}

} // namespace

// Qt Test runs the private slots as tests; the helper above them is merely private, so it is not
// taken for one.
class TestLevelView : public QObject {
    Q_OBJECT

private:
    // Every cell of the back buffer is a copy of its code's palette entry; names the first that is not.
    static void VerifyEveryCell(const EditorWindow& e)
    {
        // QFAIL returns from this helper only. The calling test runs on, already marked as failed,
        // so its later checks can report too.
        for (int i = 0; i < zunk::kCellCount; ++i) {
            const int code = LevelTiles[static_cast<std::size_t>(i)];
            if (e.Cell(i) != e.Tile(code))
                QFAIL(qPrintable(QStringLiteral("cell %1 does not show code %2").arg(i).arg(code)));
        }
    }

private slots:
    // Runs after each data row, also when a check failed and left the test early, so an open ROM
    // does not leak into the next one.
    void cleanup() { CloseRomFile(); }

    void backBufferIsTheGridSize()
    {
        EditorWindow e;
        QCOMPARE(e.w.pic_level->Surface().size(), QSize(448, 384));
        QCOMPARE(e.w.pic_level->contentsRect(), QRect(2, 2, 448, 384));
        QCOMPARE(e.w.lblTime->text(), QString());
    }

    void everyCellShowsItsEntry_data()
    {
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<int>("seed"); // 0: every cell holds the same code
        QTest::addColumn<int>("code");
        QTest::newRow("plain, random") << false << 11 << 0;
        QTest::newRow("symbols, random") << true << 12 << 0;
        QTest::newRow("plain, all 0") << false << 0 << 0;
        QTest::newRow("symbols, all 0") << true << 0 << 0;
        QTest::newRow("symbols, all 15") << true << 0 << 15;
    }
    void everyCellShowsItsEntry()
    {
        QFETCH(bool, symbols);
        QFETCH(int, seed);
        QFETCH(int, code);
        EditorWindow e;
        // The load comes first because Show Symbols is disabled until a level has been drawn, and
        // a click on a disabled box would change nothing.
        QVERIFY(e.OpenAndLoad());
        if (symbols)
            QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCOMPARE(e.w.chk_showsymbols->isChecked(), symbols);
        if (seed)
            EditorWindow::RandomGrid(static_cast<std::uint32_t>(seed));
        else
            LevelTiles.fill(static_cast<std::int16_t>(code));
        // Writing to LevelTiles draws nothing by itself; the view follows at this call.
        e.w.Affiche();
        VerifyEveryCell(e);
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), e.w.pic_level->Surface());
    }

    void switchingTheLookRedrawsEveryCell()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad(101, 3));
        VerifyEveryCell(e);
        // A copy of the grid: switching the look may change pixels but no code.
        const auto grid = LevelTiles;
        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCOMPARE(LevelTiles, grid);
        VerifyEveryCell(e);
        // The image list counts from 1, so code 0 is image 1 and code 15 is image 16.
        QCOMPARE(e.Cell(0), e.w.lstSymbols.ListImage(LevelTiles[0] + 1));
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), e.w.pic_level->Surface());
    }

    void nothingIsDrawnOutsideTheGrid()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        // Taken after the load, so both rings belong to a view that has already been drawn once.
        const QImage ring = BorderRing(e.w.pic_level);
        LevelTiles.fill(0);
        e.w.Affiche();
        QCOMPARE(BorderRing(e.w.pic_level), ring);
        QCOMPARE(e.w.pic_level->Surface().size(), QSize(448, 384));
        // The last cell ends at (447, 383).
        QCOMPARE(e.Cell(671), e.Tile(0));
        // Cell 671 is column 27, row 23, so it starts at (432, 368) in the grid; the border shifts
        // that by 2 on the screen.
        QCOMPARE(EditorWindow::Screen(e.w.pic_level, QRect(2 + 432, 2 + 368, 16, 16)), e.Tile(0));
    }

    void screenShowsTheRedrawBeforeAfficheReturns()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        EditorWindow::RandomGrid(99);
        e.w.Affiche(); // no events processed from here on
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), e.w.pic_level->Surface());
        VerifyEveryCell(e);
    }

    void screenIsUpdatedOncePerRedraw()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        // Paints still pending from opening and loading are delivered before the counter is
        // attached, or they would be counted as part of the redraw.
        QCoreApplication::processEvents();
        PaintCounter paints(e.w.pic_level);
        EditorWindow::RandomGrid(5);
        e.w.Affiche();
        QCOMPARE(paints.rects.size(), std::size_t(1));
        QVERIFY(paints.rects[0].contains(e.w.pic_level->contentsRect()));
    }

    void redrawTimeFormat_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("text");
        // 1/64 is a power of two and so exact in binary, which lets the text be compared digit by
        // digit.
        QTest::newRow("1/64 s") << 1000.0 << 1.0 / 64 << QStringLiteral("0.0156250000 secs");
        QTest::newRow("1/64 s from 0") << 0.0 << 1.0 / 64 << QStringLiteral("0.0156250000 secs");
        // At 3.0e6 a single-precision float moves in steps of 0.25 and would lose 1/64 altogether;
        // a double still holds the sum exactly.
        QTest::newRow("1/64 s at a long uptime") << 3.0e6 << 1.0 / 64 << QStringLiteral("0.0156250000 secs");
        QTest::newRow("nothing measurable") << 1000.0 << 0.0 << QStringLiteral("0.0000000000 secs");
        QTest::newRow("1.5 s") << 1000.0 << 1.5 << QStringLiteral("1.5000000000 secs");
        QTest::newRow("12.25 s") << 1000.0 << 12.25 << QStringLiteral("12.2500000000 secs");
    }
    void redrawTimeFormat()
    {
        QFETCH(double, start);
        QFETCH(double, duration);
        QFETCH(QString, text);
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        int reads = 0;
        // The first reading starts the redraw; every later one is taken after the whole duration.
        e.w.SetClock([&] { return reads++ == 0 ? start : start + duration; });
        e.w.Affiche();
        // One reading at the start and one after each of the 672 cells.
        QCOMPARE(reads, 673);
        QCOMPARE(e.w.lblTime->text(), text);
    }

    void redrawTimeIgnoresTheLocale()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        // Copied into a string because a later setlocale call may overwrite the buffer the pointer
        // refers to.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma installed");
        int reads = 0;
        e.w.SetClock([&] { return reads++ == 0 ? 50.0 : 50.0 + 1.0 / 64; });
        e.w.Affiche();
        // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
        // the comma locale to the tests that follow.
        std::setlocale(LC_ALL, saved.c_str());
        QCOMPARE(e.w.lblTime->text(), QStringLiteral("0.0156250000 secs"));
    }

    void realClockGivesAPlausibleTime()
    {
        zunk::test::ScriptedPrompts prompts;
        frm_LevEdit w(prompts); // with the clock it was built with
        w.Affiche();
        const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.[0-9]{10} secs$"));
        QVERIFY2(pattern.match(w.lblTime->text()).hasMatch(), qPrintable(w.lblTime->text()));
    }

    void labelIsWrittenAfterEveryCell()
    {
        EditorWindow e;
        // Opened but not loaded, so the label is still empty when the redraw starts.
        QVERIFY(e.OpenRom());
        EditorWindow::RandomGrid(21);
        const QImage before = e.w.pic_level->Surface();
        const QImage screenBefore = EditorWindow::ScreenOfDrawingArea(e.w.pic_level);
        int reads = 0;
        QStringList seen;
        // The first fault is kept as text and checked after the redraw: QVERIFY returns without a
        // value, which a lambda returning a double cannot do.
        QString fault;
        // Reading k (from 0) comes just after cell k - 1 was copied and before cell k is.
        e.w.SetClock([&] {
            const int k = reads++;
            seen << e.w.lblTime->text();
            if (fault.isEmpty() && k > 0 && e.Cell(k - 1) != e.Tile(LevelTiles[static_cast<std::size_t>(k - 1)]))
                fault = QStringLiteral("cell %1 not drawn before reading %2").arg(k - 1).arg(k);
            if (fault.isEmpty() && k < zunk::kCellCount && e.Cell(k) != before.copy(EditorWindow::CellRect(k)))
                fault = QStringLiteral("cell %1 drawn before reading %1").arg(k);
            // The screen is grabbed only near the start and the end of the redraw, not at all 673
            // readings.
            if (fault.isEmpty() && (k == 1 || k == 671)
                && EditorWindow::ScreenOfDrawingArea(e.w.pic_level) != screenBefore)
                fault = QStringLiteral("screen changed during the redraw, at reading %1").arg(k);
            // Reading k returns k/64, so the elapsed time in the label tells which reading it was
            // made from.
            return k / 64.0;
        });
        e.w.Affiche();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(reads, 673);
        // At reading 1 cell 0 is drawn but its time is not yet written; the label lags one reading
        // behind, so reading 672 sees 671/64 = 10.484375.
        QCOMPARE(seen.value(1), QString());
        QCOMPARE(seen.value(2), QStringLiteral("0.0156250000 secs"));
        QCOMPARE(seen.value(3), QStringLiteral("0.0312500000 secs"));
        QCOMPARE(seen.value(672), QStringLiteral("10.4843750000 secs"));
        QCOMPARE(e.w.lblTime->text(), QStringLiteral("10.5000000000 secs"));
    }

    void exposeShowsWhatWasLastDrawn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("hide and show") << QStringLiteral("hide");
        QTest::newRow("repaint") << QStringLiteral("repaint");
        QTest::newRow("queued update") << QStringLiteral("update");
    }
    void exposeShowsWhatWasLastDrawn()
    {
        QFETCH(QString, how);
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        e.now = 2000.0;
        e.w.SetClock([&e] {
            ++e.clockReads;
            e.now += 0.25;
            return e.now;
        });
        e.w.Affiche();
        const QString time = e.w.lblTime->text();
        // The 672 readings after the first each add 0.25, which gives 168.
        QCOMPARE(time, QStringLiteral("168.0000000000 secs"));
        // Cells painted since the redraw must survive too.
        e.SelectTile(10);
        // (37, 21) lies in column 2, row 1, which is cell 28 + 2 = 30, and (440, 380) in the last
        // cell, 671; both are checked at the end.
        for (const QPointF p : {QPointF(37, 21), QPointF(440, 380), QPointF(0, 0)})
            e.MoveOverView(p, Qt::LeftButton);
        const QImage drawn = e.w.pic_level->Surface();
        const int reads = e.clockReads;

        if (how == QLatin1String("hide")) {
            e.w.hide();
            e.w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&e.w));
        } else if (how == QLatin1String("repaint")) {
            e.w.pic_level->repaint();
        } else {
            e.w.pic_level->update();
        }
        QCoreApplication::processEvents();
        QCOMPARE(e.w.pic_level->Surface(), drawn);
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), drawn);
        QCOMPARE(e.w.lblTime->text(), time);
        // An unchanged count proves that the picture came from the back buffer and not from a new
        // redraw.
        QCOMPARE(e.clockReads, reads);
        QCOMPARE(e.Cell(30), e.Tile(10));
        QCOMPARE(e.Cell(671), e.Tile(10));
    }

    void closingTheRomKeepsThePicture()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad(20, 5));
        e.SelectTile(9);
        e.MoveOverView(QPointF(100, 100), Qt::LeftButton);
        const QImage drawn = e.w.pic_level->Surface();
        const QString time = e.w.lblTime->text();
        e.prompts.answers.push_back(false); // "Save Before Closing ?" No
        e.w.mnu_File_Close->trigger();
        QVERIFY(!zunk::ProcessRomFile().IsOpen());
        QVERIFY(!e.w.pic_level->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(e.w.pic_level->Surface(), drawn);
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), drawn);
        QCOMPARE(e.w.lblTime->text(), time);

        // The next Load replaces every cell.
        QVERIFY(e.OpenRom(6));
        e.Load(21);
        VerifyEveryCell(e);
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), e.w.pic_level->Surface());
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The class is declared in a .cpp file, so
// its moc output has to be included below.
QTEST_MAIN(TestLevelView)
#include "tst_levelview.moc"

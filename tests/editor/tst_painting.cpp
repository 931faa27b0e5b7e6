/*
 * Checks how pointer events over the level view become stored tile codes, drawn cells and readout
 * text. A position maps to a cell of 16 by 16 pixels in a grid of 28 columns and 24 rows, stored
 * at row * 28 + column in LevelTiles. Events arrive through MoveOverView, through QTest on the
 * window so that Qt routes them, or by calling the handlers directly. The results are read back
 * from LevelTiles, the view's Surface, the screen and the label. LevelTiles lives outside the
 * window and outlasts it, so a test sets its codes before it copies and compares them.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "EditorWindow.h"
#include "PaintCounter.h"
#include "editor/FastLabel.h"
#include "editor/LevelView.h"
#include "level/mdl_Const.h"

using zunk::test::EditorWindow;
using zunk::test::OffsetOf;
using zunk::test::PaintCounter;
using zunk::test::RomFixture;

namespace {

// The readout for a cell origin and a pointer position.
QString Readout(const QString& cellX, const QString& cellY, const QString& x, const QString& y)
{
    // The first line is the origin of the last painted cell, the second the raw pointer position.
    // Both are passed as text, so a row can expect a fraction such as 7.5 exactly as the label
    // shows it.
    return QStringLiteral("X:%1 Y:%2\r\nX:%3 Y:%4").arg(cellX, cellY, x, y);
}

} // namespace

// Tests compare the whole LevelTiles array with an edited copy, not just the painted entry, so a
// code stored in a wrong cell fails as surely as a missing one.
class TestPainting : public QObject {
    Q_OBJECT

private:
    // Window coordinates of a drawing-area point of the level view, for events that the toolkit routes.
    static QPoint InWindow(EditorWindow& e, QPoint drawing)
    {
        // The drawing area begins inside the widget's border, so the border is added before
        // mapping to the window. With the two-pixel offset used further down, drawing point (37,
        // 21) is widget point (39, 23).
        return e.w.pic_level->mapTo(&e.w, drawing + QPoint(PictureBox::kBorder, PictureBox::kBorder));
    }

    // Opens, loads and selects a code that differs from every cell, so each store shows.
    static bool Prepare(EditorWindow& e, int code = 10)
    {
        // The caller must wrap this in QVERIFY: on false no level is loaded and nothing below has
        // run.
        if (!e.OpenAndLoad())
            return false;
        // This must follow the load, which puts the ROM's own codes in the array. Writing the
        // array directly leaves the picture behind, so Affiche redraws it before any test takes a
        // snapshot. A caller that passed 2 as the code could not see its own stores.
        LevelTiles.fill(2);
        e.w.Affiche();
        e.SelectTile(code);
        return true;
    }

private slots:
    // Qt Test runs this after each test function and each data row, a failed one included, so the
    // next window does not start with a ROM left open.
    void cleanup() { CloseRomFile(); }

    // Qt Test calls this first, then runs the test of the same name once for each row. An index of
    // -1 marks a position that must store nothing.
    void leftButtonPaintsTheCellUnderThePointer_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("readout");
        // 37 / 16 gives column 2 and 21 / 16 gives row 1, so the origin is (32, 16) and the index
        // 1 * 28 + 2 = 30.
        QTest::newRow("(37, 21)") << QPointF(37, 21) << 30 << Readout("32", "16", "37", "21");
        QTest::newRow("origin") << QPointF(0, 0) << 0 << Readout("0", "0", "0", "0");
        QTest::newRow("last pixel of cell 0") << QPointF(15, 15) << 0 << Readout("0", "0", "15", "15");
        QTest::newRow("first pixel of cell 29") << QPointF(16, 16) << 29 << Readout("16", "16", "16", "16");
        QTest::newRow("cell 27") << QPointF(447, 0) << 27 << Readout("432", "0", "447", "0");
        QTest::newRow("cell 671 origin") << QPointF(432, 368) << 671 << Readout("432", "368", "432", "368");
        QTest::newRow("cell 671 last pixel") << QPointF(447, 383) << 671 << Readout("432", "368", "447", "383");
        // The division cuts toward zero, so -1 to -15 still give row 0 and paint the top row:
        // index 2 here for column 2. The same holds for the left edge, where -5 falls in column 0.
        QTest::newRow("1 above") << QPointF(37, -1) << 2 << Readout("32", "0", "37", "-1");
        QTest::newRow("15 above") << QPointF(37, -15) << 2 << Readout("32", "0", "37", "-15");
        QTest::newRow("5 left") << QPointF(-5, 21) << 28 << Readout("0", "16", "-5", "21");
        QTest::newRow("15 left") << QPointF(-15, 383) << 644 << Readout("0", "368", "-15", "383");
        QTest::newRow("above and left") << QPointF(-15, -15) << 0 << Readout("0", "0", "-15", "-15");
        // Positions are rounded to whole pixels before the division, with halves going to the even
        // number: 7.5 becomes 8 and stays in column 0, while 15.5 becomes 16 and moves to row 1,
        // giving index 28. The second readout line keeps the unrounded values.
        QTest::newRow("7.5 rounds to 8") << QPointF(7.5, 15.5) << 28 << Readout("0", "16", "7.5", "15.5");
        QTest::newRow("15.5 rounds to 16") << QPointF(15.5, 0) << 1 << Readout("16", "0", "15.5", "0");
        QTest::newRow("16.5 rounds to 16") << QPointF(16.5, 0) << 1 << Readout("16", "0", "16.5", "0");
        // The pointer is still left of the edge at 448, but rounding takes it to column 28. The
        // readout shows that origin, yet no cell is stored.
        QTest::newRow("447.5 rounds to 448") << QPointF(447.5, 0) << -1 << Readout("448", "0", "447.5", "0");
    }
    void leftButtonPaintsTheCellUnderThePointer()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, index);
        QFETCH(QString, readout);
        EditorWindow e;
        QVERIFY(Prepare(e));
        const auto before = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();

        e.MoveOverView(pos, Qt::LeftButton);
        QCOMPARE(e.w.lbl_pos->text(), readout);
        // The stored position is the raw one, before rounding; the rows with halves would fail if
        // the rounded value were kept.
        QCOMPARE(e.w.m_sngMouseX, float(pos.x()));
        QCOMPARE(e.w.m_sngMouseY, float(pos.y()));
        auto expected = before;
        // With index -1 the expected array stays equal to the copy, so the comparison below proves
        // that nothing was stored.
        if (index >= 0) {
            expected[static_cast<std::size_t>(index)] = 10;
            QCOMPARE(e.w.m_sngCellX, float(EditorWindow::CellRect(index).x()));
            QCOMPARE(e.w.m_sngCellY, float(EditorWindow::CellRect(index).y()));
            QCOMPARE(e.Cell(index), e.Tile(10));
        }
        QCOMPARE(LevelTiles, expected);
        // Compares the pixels of the other cells with the picture from before the move, so drawing
        // that spills over a neighbour is caught. For index -1 no cell is skipped.
        for (int i = 0; i < zunk::kCellCount; ++i)
            if (i != index && e.Cell(i) != drawn.copy(EditorWindow::CellRect(i)))
                QFAIL(qPrintable(QStringLiteral("cell %1 changed").arg(i)));
        // The picture in memory can be right while the widget still shows old pixels, so the two
        // are compared.
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), e.w.pic_level->Surface());
    }

    // The origin in the readout follows the pointer out of the grid even though nothing is stored,
    // so these rows check the two effects separately.
    void positionsOutsideTheGridStoreNothing_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QString>("readout");
        // The first pixel that counts as row -1: -16 / 16 is -1, whereas -15 still gives row 0.
        // Cutting toward zero keeps -31 in the same row, hence the origin -16 in the next row of
        // the table too.
        QTest::newRow("16 above") << QPointF(37, -16) << Readout("32", "-16", "37", "-16");
        QTest::newRow("31 above") << QPointF(37, -31) << Readout("32", "-16", "37", "-31");
        QTest::newRow("100 above") << QPointF(37, -100) << Readout("32", "-96", "37", "-100");
        QTest::newRow("row 24") << QPointF(37, 384) << Readout("32", "384", "37", "384");
        QTest::newRow("far below") << QPointF(0, 1000) << Readout("0", "992", "0", "1000");
        QTest::newRow("column -1") << QPointF(-16, 21) << Readout("-16", "16", "-16", "21");
        // Column and row have to be tested separately. Here 23 * 28 - 1 = 643 is a valid index, so
        // a check of the index alone would paint the end of the row above.
        QTest::newRow("column -1, last row") << QPointF(-20, 383) << Readout("-16", "368", "-20", "383");
        // The same trap on the right: 1 * 28 + 28 = 56 is the first cell of row 2.
        QTest::newRow("column 28") << QPointF(448, 21) << Readout("448", "16", "448", "21");
        QTest::newRow("column 28, row 0") << QPointF(463, 0) << Readout("448", "0", "463", "0");
        // Even this far out the index looks valid: column 125 in row 6 gives 6 * 28 + 125 = 293.
        QTest::newRow("far right") << QPointF(2000, 100) << Readout("2000", "96", "2000", "100");
        QTest::newRow("below and right") << QPointF(448, 384) << Readout("448", "384", "448", "384");
        QTest::newRow("above and left") << QPointF(-16, -16) << Readout("-16", "-16", "-16", "-16");
    }
    void positionsOutsideTheGridStoreNothing()
    {
        QFETCH(QPointF, pos);
        QFETCH(QString, readout);
        EditorWindow e;
        QVERIFY(Prepare(e));
        const auto before = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();

        // The move stores its position although it paints nothing, and the click further down
        // works from that stored position.
        e.MoveOverView(pos, Qt::LeftButton);
        QCOMPARE(LevelTiles, before);
        QCOMPARE(e.w.pic_level->Surface(), drawn);
        QCOMPARE(e.w.lbl_pos->text(), readout);

        // A click then paints the same stored position: still nothing.
        e.w.pic_level_Click();
        QCOMPARE(LevelTiles, before);
        QCOMPARE(e.w.pic_level->Surface(), drawn);
    }

    void moveWithoutButtonChangesOnlyTheSecondLine()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        e.MoveOverView(QPointF(37, 21), Qt::LeftButton);
        const auto painted = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();

        // (300, 200) lies in the cell with origin (288, 192), but only a paint updates the cell
        // origin. The first readout line and both cell fields therefore keep (32, 16).
        e.MoveOverView(QPointF(300, 200), Qt::NoButton);
        QCOMPARE(e.w.lbl_pos->text(), Readout("32", "16", "300", "200"));
        QCOMPARE(e.w.m_sngMouseX, 300.0f);
        QCOMPARE(e.w.m_sngMouseY, 200.0f);
        QCOMPARE(e.w.m_sngCellX, 32.0f);
        QCOMPARE(e.w.m_sngCellY, 16.0f);
        QCOMPARE(LevelTiles, painted);
        QCOMPARE(e.w.pic_level->Surface(), drawn);

        e.MoveOverView(QPointF(-40, 500), Qt::NoButton);
        QCOMPARE(e.w.lbl_pos->text(), Readout("32", "16", "-40", "500"));
    }

    void readoutBeforeTheFirstPaintShowsTheOrigin()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        // The label is empty until the first move; loading a level does not fill it.
        QCOMPARE(e.w.lbl_pos->text(), QString());
        e.MoveOverView(QPointF(100, 50), Qt::NoButton);
        QCOMPARE(e.w.lbl_pos->text(), Readout("0", "0", "100", "50"));
    }

    void otherButtonsPaintNothing_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
        // Holding left is not enough: with right or middle held as well, a move counts as no left
        // drag.
        QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton);
        QTest::newRow("left and middle") << int(Qt::LeftButton | Qt::MiddleButton);
        QTest::newRow("back") << int(Qt::BackButton);
        QTest::newRow("right and back") << int(Qt::RightButton | Qt::BackButton);
    }
    void otherButtonsPaintNothing()
    {
        QFETCH(int, buttons);
        EditorWindow e;
        QVERIFY(Prepare(e));
        const auto before = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();
        const auto held = Qt::MouseButtons::fromInt(static_cast<Qt::MouseButtons::Int>(buttons));
        for (const QPointF p : {QPointF(37, 21), QPointF(53, 21), QPointF(200, 300)})
            e.MoveOverView(p, held);
        QCOMPARE(LevelTiles, before);
        QCOMPARE(e.w.pic_level->Surface(), drawn);
        // The pointer line follows the last of the three moves, while the cell line stays at zero
        // because nothing was painted.
        QCOMPARE(e.w.lbl_pos->text(), Readout("0", "0", "200", "300"));
    }

    // The button set counts only left, right and middle: back, forward and further buttons held
    // with the left one leave it a left-button drag.
    void leftWithAnExtraButtonPaints_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::newRow("left and back") << int(Qt::LeftButton | Qt::BackButton);
        QTest::newRow("left and forward") << int(Qt::LeftButton | Qt::ForwardButton);
        QTest::newRow("left, back and forward") << int(Qt::LeftButton | Qt::BackButton | Qt::ForwardButton);
        QTest::newRow("left and extra button 4") << int(Qt::LeftButton | Qt::ExtraButton4);
    }
    void leftWithAnExtraButtonPaints()
    {
        QFETCH(int, buttons);
        EditorWindow e;
        QVERIFY(Prepare(e));
        auto expected = LevelTiles;
        const auto held = Qt::MouseButtons::fromInt(static_cast<Qt::MouseButtons::Int>(buttons));
        for (const QPointF p : {QPointF(37, 21), QPointF(53, 21)})
            e.MoveOverView(p, held);
        // 53 / 16 is column 3, so the second move stores at 28 + 3 = 31 and leaves the origin at
        // (48, 16).
        expected[30] = 10;
        expected[31] = 10;
        QCOMPARE(LevelTiles, expected);
        QCOMPARE(e.Cell(30), e.Tile(10));
        QCOMPARE(e.Cell(31), e.Tile(10));
        QCOMPARE(e.w.lbl_pos->text(), Readout("48", "16", "53", "21"));
    }

    void rightButtonDragPaintsNothingAtAll()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        const auto before = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();
        // Events sent to the window take Qt's normal route: Qt finds the widget under the pointer
        // and keeps sending it the moves while a button is down. The QTest calls that name a
        // widget skip that search.
        QWindow* window = e.w.windowHandle();
        QTest::mousePress(window, Qt::RightButton, {}, InWindow(e, QPoint(37, 21)));
        QTest::mouseMove(window, InWindow(e, QPoint(60, 21)));
        QTest::mouseRelease(window, Qt::RightButton, {}, InWindow(e, QPoint(60, 21)));
        QCOMPARE(LevelTiles, before);
        QCOMPARE(e.w.pic_level->Surface(), drawn);
        QCOMPARE(e.w.lbl_pos->text(), Readout("0", "0", "60", "21"));
    }

    void leftAndRightTogetherPaintOnlyTheEndingClick()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        const auto before = LevelTiles;
        QWindow* window = e.w.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, InWindow(e, QPoint(5, 5)));
        QTest::mousePress(window, Qt::RightButton, {}, InWindow(e, QPoint(5, 5)));
        QTest::mouseMove(window, InWindow(e, QPoint(37, 21)));
        QTest::mouseMove(window, InWindow(e, QPoint(69, 21)));
        // Both moves arrive with two buttons held, so they store the position without painting.
        QCOMPARE(LevelTiles, before);
        QTest::mouseRelease(window, Qt::RightButton, {}, InWindow(e, QPoint(69, 21)));
        // Letting go of the right button is neither a move nor a click of the view, so even with
        // only the left button still down nothing is painted.
        QCOMPARE(LevelTiles, before);
        // Releasing the left button over the view is a click: it paints the last position.
        QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(e, QPoint(69, 21)));
        auto expected = before;
        // The last move was to (69, 21): column 4 of row 1, index 28 + 4. The cell under the press
        // at (5, 5) stays unpainted.
        expected[32] = 10;
        QCOMPARE(LevelTiles, expected);
    }

    void modifiersAreIgnored_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("control") << int(Qt::ControlModifier);
        QTest::newRow("alt") << int(Qt::AltModifier);
        QTest::newRow("meta") << int(Qt::MetaModifier);
        QTest::newRow("shift control alt") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    }
    void modifiersAreIgnored()
    {
        QFETCH(int, modifiers);
        EditorWindow e;
        QVERIFY(Prepare(e));
        e.MoveOverView(QPointF(37, 21), Qt::LeftButton,
                       Qt::KeyboardModifiers::fromInt(static_cast<Qt::KeyboardModifiers::Int>(modifiers)));
        QCOMPARE(int(LevelTiles[30]), 10);
        QCOMPARE(e.Cell(30), e.Tile(10));
        QCOMPARE(e.w.lbl_pos->text(), Readout("32", "16", "37", "21"));
    }

    void paintingMoveIsOneCellCopyAndOneShow()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        // Delivers the paint events still waiting from the load and redraw; otherwise they would
        // be counted as part of the move.
        QCoreApplication::processEvents();
        const int reads = e.clockReads;
        PaintCounter paints(e.w.pic_level);
        e.MoveOverView(QPointF(37, 21), Qt::LeftButton);
        QCOMPARE(e.clockReads, reads); // no full redraw
        QCOMPARE(paints.rects.size(), std::size_t(1));
        // One cell only, in widget coordinates: the origin (32, 16) plus the two-pixel border. No
        // events are processed after the move, so the paint must have come from within it.
        QCOMPARE(paints.rects[0], QRect(2 + 32, 2 + 16, 16, 16));
        // Shown before the handler returned.
        QCOMPARE(EditorWindow::Screen(e.w.pic_level, QRect(2 + 32, 2 + 16, 16, 16)), e.Tile(10));
    }

    void dragPaintsEveryCellItCrosses()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        auto expected = LevelTiles;
        QWindow* window = e.w.windowHandle();
        QTest::mouseMove(window, InWindow(e, QPoint(3, 40)));
        QTest::mousePress(window, Qt::LeftButton, {}, InWindow(e, QPoint(3, 40)));
        // Steps of 8 pixels are half a cell, so each column gets at least one move and none can be
        // jumped over. The last position, 131, is in column 8, and y = 40 is row 2, hence the
        // indexes 56 to 64 below.
        for (int x = 3; x <= 131; x += 8)
            QTest::mouseMove(window, InWindow(e, QPoint(x, 40)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(e, QPoint(131, 40)));
        for (int column = 0; column <= 8; ++column) {
            expected[static_cast<std::size_t>(2 * 28 + column)] = 10;
            QCOMPARE(e.Cell(2 * 28 + column), e.Tile(10));
        }
        QCOMPARE(LevelTiles, expected);
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_level), e.w.pic_level->Surface());
    }

    void dragKeepsPaintingOutsideTheView()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        auto expected = LevelTiles;
        QWindow* window = e.w.windowHandle();
        // Held over the view, the pointer goes up out of it, left out of it, then over the palette.
        QTest::mouseMove(window, InWindow(e, QPoint(40, 5)));
        QTest::mousePress(window, Qt::LeftButton, {}, InWindow(e, QPoint(40, 5)));
        QTest::mouseMove(window, InWindow(e, QPoint(72, -6)));
        QCOMPARE(e.w.lbl_pos->text(), Readout("64", "0", "72", "-6"));
        QTest::mouseMove(window, InWindow(e, QPoint(-7, 100)));
        QCOMPARE(e.w.lbl_pos->text(), Readout("0", "96", "-7", "100"));
        const QPoint overPalette = e.w.pic_tileset[3]->mapTo(&e.w, QPoint(10, 10));
        QTest::mouseMove(window, overPalette);
        // The reverse of InWindow: map into the widget, then take off the border. The match shows
        // that the view still receives the moves while the pointer is over another widget.
        const QPoint drawing = e.w.pic_level->mapFrom(&e.w, overPalette) - QPoint(2, 2);
        QCOMPARE(e.w.m_sngMouseX, float(drawing.x()));
        QTest::mouseRelease(window, Qt::LeftButton, {}, overPalette);

        // (72, -6) is column 4 of row 0, since -6 still cuts to 0, and (-7, 100) is column 0 of
        // row 6. Cell 2, where the button went down, is missing because a press alone stores
        // nothing.
        expected[4] = 10;
        expected[6 * 28] = 10;
        QCOMPARE(LevelTiles, expected);
        QCOMPARE(int(e.w.m_iBitmapChoisie), 10); // the release over the palette selected nothing
    }

    void clickPaintsTheLastStoredPosition()
    {
        EditorWindow e;
        QVERIFY(Prepare(e));
        auto expected = LevelTiles;
        e.MoveOverView(QPointF(100, 50), Qt::NoButton);
        const QString readout = e.w.lbl_pos->text();
        // A press and release with no move in between: the position is the one last stored.
        QTest::mouseClick(e.w.pic_level, Qt::LeftButton, {}, QPoint(300, 300));
        // The stored (100, 50) is column 6 of row 3, index 90. The click's own point (300, 300)
        // has no effect.
        expected[3 * 28 + 6] = 10;
        QCOMPARE(LevelTiles, expected);
        QCOMPARE(e.Cell(3 * 28 + 6), e.Tile(10));
        QCOMPARE(e.w.lbl_pos->text(), readout);
        // The click moves the cell origin without rewriting the label, so the fields and the text
        // differ until the next move.
        QCOMPARE(e.w.m_sngCellX, 96.0f);
        QCOMPARE(e.w.m_sngCellY, 48.0f);

        // The handler alone does the same with another code.
        e.SelectTile(4);
        e.w.pic_level_Click();
        expected[3 * 28 + 6] = 4;
        QCOMPARE(LevelTiles, expected);
        QCOMPARE(e.w.lbl_pos->text(), readout);
    }

    void clickNeverStoresOutsideTheGrid_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        constexpr float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("column -1") << -16.0f << 100.0f;
        QTest::newRow("column 28") << 448.0f << 100.0f;
        QTest::newRow("row -1") << 100.0f << -16.0f;
        QTest::newRow("row 24") << 100.0f << 384.0f;
        // Column 28 of row 23 gives 23 * 28 + 28 = 672, one past the last code.
        QTest::newRow("column 28 of the last row") << 460.0f << 383.0f;
        // 3.0e9 is beyond a 32-bit int, and in C++ converting such a float, an infinity or a NaN
        // to int is undefined. These rows therefore need the value to be turned away before it
        // becomes a cell number.
        QTest::newRow("huge") << 3.0e9f << 3.0e9f;
        QTest::newRow("huge negative") << -3.0e9f << -3.0e9f;
        QTest::newRow("infinite") << inf << -inf;
        QTest::newRow("NaN") << std::nanf("") << 10.0f;
    }
    void clickNeverStoresOutsideTheGrid()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        EditorWindow e;
        QVERIFY(Prepare(e));
        const auto before = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();
        // With no button the position is only stored, so the click has to cope with it; the second
        // move then tries the same position as a left drag.
        e.w.pic_level_MouseMove(0, 0, x, y);
        e.w.pic_level_Click();
        e.w.pic_level_MouseMove(1, 0, x, y);
        QCOMPARE(LevelTiles, before);
        QCOMPARE(e.w.pic_level->Surface(), drawn);
    }

    void bottomRightCell()
    {
        EditorWindow e;
        QVERIFY(Prepare(e, 13));
        auto expected = LevelTiles;
        QWindow* window = e.w.windowHandle();
        QTest::mouseMove(window, InWindow(e, QPoint(400, 360)));
        QTest::mousePress(window, Qt::LeftButton, {}, InWindow(e, QPoint(400, 360)));
        QTest::mouseMove(window, InWindow(e, QPoint(420, 370)));
        QTest::mouseMove(window, InWindow(e, QPoint(440, 376)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(e, QPoint(440, 376)));
        // (420, 370) is column 26 and (440, 376) column 27, both in row 23. The press at (400,
        // 360) is in row 22 and paints nothing.
        expected[670] = 13;
        expected[671] = 13;
        QCOMPARE(LevelTiles, expected);
        QCOMPARE(e.w.m_sngCellX, 432.0f);
        QCOMPARE(e.w.m_sngCellY, 368.0f);
        QCOMPARE(e.Cell(671), e.Tile(13));
    }

    void disabledViewTakesNoPainting()
    {
        EditorWindow e;
        LevelTiles.fill(2);
        const auto before = LevelTiles;
        const QImage drawn = e.w.pic_level->Surface();
        QVERIFY(!e.w.pic_level->isEnabled()); // no ROM yet
        // Widget coordinates, border included: this is the drawing point (37, 21).
        QTest::mousePress(e.w.pic_level, Qt::LeftButton, {}, QPoint(39, 23));
        QTest::mouseMove(e.w.pic_level, QPoint(60, 23));
        QTest::mouseRelease(e.w.pic_level, Qt::LeftButton, {}, QPoint(60, 23));
        e.MoveOverView(QPointF(37, 21), Qt::LeftButton);
        QCOMPARE(LevelTiles, before);
        QCOMPARE(e.w.pic_level->Surface(), drawn);
        QCOMPARE(e.w.lbl_pos->text(), QString());
        // Not even the position was stored, so the handler did not run at all.
        QCOMPARE(e.w.m_sngMouseX, 0.0f);

        // After Close ROM as well.
        QVERIFY(Prepare(e));
        // The answer must be queued before the trigger, because the action runs to its end inside
        // that call.
        e.prompts.answers.push_back(false);
        e.w.mnu_File_Close->trigger();
        // Taken after the close, so whatever closing itself does to the codes and the picture is
        // not mistaken for painting.
        const auto closed = LevelTiles;
        const QImage closedPicture = e.w.pic_level->Surface();
        e.MoveOverView(QPointF(37, 21), Qt::LeftButton);
        QTest::mouseClick(e.w.pic_level, Qt::LeftButton, {}, QPoint(39, 23));
        QCOMPARE(LevelTiles, closed);
        QCOMPARE(e.w.pic_level->Surface(), closedPicture);
    }

    void paintedCodesAreWhatSaveWrites()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad(37, 42));
        const QByteArray original = RomFixture::Read(e.romPath);
        const auto loaded = LevelTiles;

        struct Stroke {
            int code;
            QPoint at;
        };
        // The points cover both corners and the extreme codes 0 and 15, which fill a half byte
        // with all zeros or all ones.
        const Stroke strokes[] = {{9, {37, 21}}, {0, {0, 0}}, {15, {446, 383}}, {7, {16, 0}}, {3, {240, 200}}};
        auto expected = loaded;
        QWindow* window = e.w.windowHandle();
        for (const auto& s : strokes) {
            QTest::mouseClick(e.w.pic_tileset[static_cast<std::size_t>(s.code)], Qt::LeftButton);
            QTest::mouseMove(window, InWindow(e, s.at));
            QTest::mousePress(window, Qt::LeftButton, {}, InWindow(e, s.at));
            // A press alone paints nothing, so the pointer moves one pixel with the button down.
            // The target is therefore the cell of x + 1: 446 becomes 447, still column 27.
            QTest::mouseMove(window, InWindow(e, s.at + QPoint(1, 0)));
            QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(e, s.at + QPoint(1, 0)));
            // The order of the operations matters: 21 / 16 * 28 cuts to the row first and gives
            // 28, while 21 * 28 / 16 would give 36.
            expected[static_cast<std::size_t>(s.at.y() / 16 * 28 + (s.at.x() + 1) / 16)] =
                static_cast<std::int16_t>(s.code);
        }
        QCOMPARE(LevelTiles, expected);
        QTest::mouseClick(e.w.cmd_save, Qt::LeftButton);
        QCOMPARE(e.prompts.Count(QStringLiteral("message")), 0);

        QByteArray wanted = original;
        // Each byte of the file packs two cells, the first in the high half: cells 30 and 31 share
        // byte 15, so code 9 in cell 30 makes that byte 0x9 followed by the code of cell 31.
        for (int j = 0; j < zunk::kPackedLevelSize; ++j) {
            const int byte =
                (expected[static_cast<std::size_t>(2 * j)] << 4) | expected[static_cast<std::size_t>(2 * j + 1)];
            wanted[OffsetOf(37) + j] = static_cast<char>(byte);
        }
        const QByteArray written = RomFixture::Read(e.romPath);
        QCOMPARE(written.size(), original.size());
        // Without this the last comparison could pass with a save that wrote nothing. Comparing
        // the whole file also proves that no byte outside level 37 changed.
        QVERIFY(wanted != original);
        QCOMPARE(written, wanted);
    }
};

// Builds the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPainting)
#include "tst_painting.moc"

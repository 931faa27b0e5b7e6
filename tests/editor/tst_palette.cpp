/*
 * Drives a real EditorWindow through simulated mouse and key events and checks the sixteen palette
 * entries, the preview of the selected one and the codes painted into the level. A click on an
 * entry sets m_iBitmapChoisie and copies the look of that moment, with its tooltip, into the
 * preview; moving over the view with the left button down then stores that code in LevelTiles. The
 * symbols check box swaps the entries between plain pictures and symbols and redraws the level
 * once. Each case builds its own window, while the ROM file and LevelTiles are shared by the whole
 * process, so the file is closed after each case.
 */
#include <array>

#include <QCheckBox>
#include <QTest>

#include "EditorWindow.h"
#include "editor/PictureBox.h"
#include "level/mdl_Const.h"

using zunk::test::EditorWindow;

namespace {

// Drops the top byte of each pixel, which holds alpha: opaque black, 0xFF000000, has to count as
// black. An image with no pixels counts as all black too, so a caller that cares must check the
// size as well.
bool AllBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

} // namespace

class TestPalette : public QObject {
    Q_OBJECT

private:
    // k must be from 0 to 15. Nothing is checked here, and a negative k would become a huge index
    // through the cast.
    static PictureBox* Entry(EditorWindow& e, int k) { return e.w.pic_tileset[static_cast<std::size_t>(k)]; }

    // A real click on a palette entry.
    static void ClickEntry(EditorWindow& e, int k) { QTest::mouseClick(Entry(e, k), Qt::LeftButton); }

private slots:
    // Qt Test runs this after each data row, passed or failed, so a ROM opened by one case is not
    // still open in the next. selectingWorksWithNoRom depends on it.
    void cleanup() { CloseRomFile(); }

    void startUpShowsThePlainLook_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("block");
        // Codes 0, 7 and 8 look like a block in the plain look; the other thirteen are black.
        for (int k = 0; k < 16; ++k)
            QTest::addRow("code %d", k) << k << (k == 0 || k == 7 || k == 8);
    }
    void startUpShowsThePlainLook()
    {
        QFETCH(int, code);
        QFETCH(bool, block);
        EditorWindow e;
        PictureBox* entry = Entry(e, code);
        QCOMPARE(entry->Surface().size(), QSize(16, 16));
        if (block)
            QCOMPARE(entry->Surface(), e.w.lstTileset.ListImage(1));
        else
            QVERIFY(AllBlack(entry->Surface()));
        // If the two pictures were equal, comparing an entry with one of them would prove nothing
        // about which was chosen.
        QVERIFY(e.w.lstTileset.ListImage(1) != e.w.lstTileset.ListImage(2));
        // What the screen shows is what the cell copies take.
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(entry), entry->Surface());
        // Two QImages of different formats are never equal, so the grab is brought to RGB32 first.
        // It covers the whole 20 by 20 widget, and the copy below cuts off the 2-pixel frame.
        const QImage rendered = entry->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(rendered.copy(2, 2, 16, 16), entry->Surface());
    }

    // Code 0 is selected from the start, with its picture in the preview, but the preview has no
    // tooltip until an entry is clicked.
    void startUpPreviewAndSelection()
    {
        EditorWindow e;
        QCOMPARE(int(e.w.m_iBitmapChoisie), 0);
        QCOMPARE(e.w.pic_selected->Surface(), e.w.lstTileset.ListImage(1));
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_selected), e.w.lstTileset.ListImage(1));
        QCOMPARE(e.w.pic_selected->toolTip(), QString());
        QVERIFY(!e.w.chk_showsymbols->isChecked());
    }

    void paintingBeforeAnyClickStoresCodeZero()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad(3, 9));
        // Set to something other than 0 first, so that the 0 found afterwards must come from the
        // painting.
        LevelTiles[30] = 6;
        // With cells of 16 pixels and 28 cells to a row, the point (37, 21) is column 2 of row 1:
        // 1 * 28 + 2 = 30.
        e.MoveOverView(QPointF(37, 21), Qt::LeftButton);
        QCOMPARE(int(LevelTiles[30]), 0);
        QCOMPARE(e.Cell(30), e.w.lstTileset.ListImage(1));
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The position in the list is the code, so the order matters. Repeated texts are meant to
        // be there: codes 3 and 11, for example, share one.
        const std::array<const char*, 16> texts = {
            "Normal block",
            "Empty space - Bubbles go up",
            "Bubbles move down",
            "Bubbles move right",
            "Bubbles move left",
            "Bubbles move up",
            "Unknown",
            "Illusionnary block - Stop bubbles",
            "Illusionnary block - Bubbles pass",
            "Treasure when you get a bottle",
            "Stops bubbles",
            "Bubbles move right",
            "Bubbles move left",
            "Unknown",
            "Unknown",
            "Unknown",
        };
        for (int k = 0; k < 16; ++k)
            QTest::addRow("code %d", k) << k << QString::fromLatin1(texts[static_cast<std::size_t>(k)]);
    }
    void toolTips()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        EditorWindow e;
        QCOMPARE(Entry(e, code)->toolTip(), text);
        QVERIFY(e.OpenAndLoad());
        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCOMPARE(Entry(e, code)->toolTip(), text); // the look does not change it
    }

    void clickSelectsTheEntry_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<QString>("tip");
        // The rows cover a code that is black when plain (9), two that are blocks (0 and 8), and
        // both ends of the range (0 and 15).
        QTest::newRow("9, plain") << 9 << false << QStringLiteral("Treasure when you get a bottle");
        QTest::newRow("9, symbols") << 9 << true << QStringLiteral("Treasure when you get a bottle");
        QTest::newRow("0, symbols") << 0 << true << QStringLiteral("Normal block");
        QTest::newRow("8, plain") << 8 << false << QStringLiteral("Illusionnary block - Bubbles pass");
        QTest::newRow("15, symbols") << 15 << true << QStringLiteral("Unknown");
    }
    void clickSelectsTheEntry()
    {
        QFETCH(int, code);
        QFETCH(bool, symbols);
        QFETCH(QString, tip);
        EditorWindow e;
        if (symbols) {
            QVERIFY(e.OpenAndLoad());
            QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        }
        ClickEntry(e, 5); // another selection first, so the click must replace it
        ClickEntry(e, code);
        QCOMPARE(int(e.w.m_iBitmapChoisie), code);
        // List pictures count from 1, so the symbol of code 9 is picture 10. The plain look has
        // just two pictures: 1 for the block codes 0, 7 and 8, and 2, the black one, for the rest.
        const QImage expected = symbols ? e.w.lstSymbols.ListImage(code + 1)
                                        : e.w.lstTileset.ListImage(code == 0 || code == 7 || code == 8 ? 1 : 2);
        QCOMPARE(e.w.pic_selected->Surface(), expected);
        QCOMPARE(e.w.pic_selected->toolTip(), tip);
        // Repainted at once: the screen shows it without waiting for the event loop.
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_selected), expected);
    }

    void selectingWorksWithNoRom()
    {
        EditorWindow e;
        // The precondition of this case: without it, a ROM left open would let the loop pass for
        // the wrong reason.
        QVERIFY(!zunk::ProcessRomFile().IsOpen());
        for (int k = 0; k < 16; ++k) {
            QVERIFY(Entry(e, k)->isEnabled());
            ClickEntry(e, k);
            QCOMPARE(int(e.w.m_iBitmapChoisie), k);
        }
        QVERIFY(e.w.pic_selected->isEnabled());
    }

    // Pairs of codes with the same symbol. The level stores the code, not the picture, so choosing
    // either one must keep its own number.
    void lookAlikeEntriesStayDistinctCodes_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("sameTip");
        QTest::newRow("3 and 11") << 3 << 11 << true;
        QTest::newRow("4 and 12") << 4 << 12 << true;
        QTest::newRow("6 and 15") << 6 << 15 << true;
        QTest::newRow("13 and 14") << 13 << 14 << true;
        // Same symbol but different texts: "Empty space - Bubbles go up" against "Bubbles move
        // up".
        QTest::newRow("1 and 5") << 1 << 5 << false;
    }
    void lookAlikeEntriesStayDistinctCodes()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, sameTip);
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCOMPARE(Entry(e, first)->Surface(), Entry(e, second)->Surface());
        QCOMPARE(Entry(e, first)->toolTip() == Entry(e, second)->toolTip(), sameTip);

        ClickEntry(e, first);
        QCOMPARE(int(e.w.m_iBitmapChoisie), first);
        // (5, 5) lies in cell 0 and (21, 5), used below, in cell 1, since 21 / 16 = 1.
        e.MoveOverView(QPointF(5, 5), Qt::LeftButton);
        QCOMPARE(int(LevelTiles[0]), first);
        ClickEntry(e, second);
        QCOMPARE(int(e.w.m_iBitmapChoisie), second);
        e.MoveOverView(QPointF(21, 5), Qt::LeftButton);
        QCOMPARE(int(LevelTiles[1]), second);
        // Looked at again, because painting cell 1 must not have touched its neighbour.
        QCOMPARE(int(LevelTiles[0]), first);
    }

    void symbolLookAndBack()
    {
        EditorWindow e;
        // Copies taken before the first switch, to prove that switching back restores the very
        // same pixels.
        std::array<QImage, 16> startUp;
        for (int k = 0; k < 16; ++k)
            startUp[static_cast<std::size_t>(k)] = Entry(e, k)->Surface().copy();
        QVERIFY(e.OpenAndLoad());
        QCOMPARE(e.clockReads, 673); // the Load's redraw

        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QVERIFY(e.w.chk_showsymbols->isChecked());
        // An exact total catches a redraw left out as well as one done twice: 673 after the Load,
        // 1346 now, 2019 after switching back.
        QCOMPARE(e.clockReads, 2 * 673); // one full redraw
        for (int k = 0; k < 16; ++k) {
            QCOMPARE(Entry(e, k)->Surface(), e.w.lstSymbols.ListImage(k + 1));
            QCOMPARE(EditorWindow::ScreenOfDrawingArea(Entry(e, k)), e.w.lstSymbols.ListImage(k + 1));
        }

        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QVERIFY(!e.w.chk_showsymbols->isChecked());
        QCOMPARE(e.clockReads, 3 * 673);
        // Lets pending events run first, so a late repaint that put back the wrong picture would
        // show in the screen check below.
        QCoreApplication::processEvents();
        for (int k = 0; k < 16; ++k) {
            QCOMPARE(Entry(e, k)->Surface(), startUp[static_cast<std::size_t>(k)]);
            QCOMPARE(EditorWindow::ScreenOfDrawingArea(Entry(e, k)), startUp[static_cast<std::size_t>(k)]);
        }
    }

    // Space toggles a focused check box without a mouse event, so the look has to follow the box's
    // state and not the click.
    void keyboardToggleSwitchesTheLookToo()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        e.w.chk_showsymbols->setFocus();
        QTest::keyClick(e.w.chk_showsymbols, Qt::Key_Space);
        QVERIFY(e.w.chk_showsymbols->isChecked());
        QCOMPARE(e.clockReads, 2 * 673);
        QCOMPARE(Entry(e, 9)->Surface(), e.w.lstSymbols.ListImage(10));
    }

    // The preview is redrawn by a click on an entry, not by a change of look, so it may differ
    // from the entry it came from.
    void previewKeepsItsPictureAcrossALookSwitch()
    {
        EditorWindow e;
        QVERIFY(e.OpenAndLoad());
        ClickEntry(e, 9);
        const QImage plain = e.w.pic_selected->Surface().copy();
        // The plain picture of code 9 is black and its symbol is not, so the comparisons below can
        // tell the two looks apart.
        QVERIFY(AllBlack(plain));

        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(int(e.w.m_iBitmapChoisie), 9);
        QCOMPARE(e.w.pic_selected->Surface(), plain);
        QCOMPARE(EditorWindow::ScreenOfDrawingArea(e.w.pic_selected), plain);
        QCOMPARE(e.w.pic_selected->toolTip(), QStringLiteral("Treasure when you get a bottle"));

        // Clicking the entry that is already selected must still redraw the preview, now with the
        // symbol: code 9, picture 10.
        ClickEntry(e, 9);
        QCOMPARE(e.w.pic_selected->Surface(), e.w.lstSymbols.ListImage(10));
        QVERIFY(!AllBlack(e.w.pic_selected->Surface()));

        // Back to plain: the preview keeps the symbol until the next click.
        QTest::mouseClick(e.w.chk_showsymbols, Qt::LeftButton);
        QCOMPARE(e.w.pic_selected->Surface(), e.w.lstSymbols.ListImage(10));
    }

    void entriesFormOneColumn_data()
    {
        QTest::addColumn<int>("code");
        for (int k = 0; k < 16; ++k)
            QTest::addRow("entry %d", k) << k;
    }
    void entriesFormOneColumn()
    {
        QFETCH(int, code);
        EditorWindow e;
        PictureBox* entry = Entry(e, code);
        QCOMPARE(entry->parentWidget(), e.w.centralWidget());
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->Index(), code);
        // Entries are stacked 20 pixels apart with no gap, starting at y = 8; code 3, for
        // instance, sits at y = 68.
        QCOMPARE(entry->geometry(), QRect(464, 8 + 20 * code, 20, 20));
        QCOMPARE(entry->contentsRect(), QRect(2, 2, 16, 16));
        // The last entry has no neighbour to measure against, so its lower edge is checked: top
        // 308, and QRect's bottom() is top + height - 1, which gives 327.
        if (code == 15)
            QCOMPARE(entry->geometry().bottom(), 327);
        else
            QCOMPARE(Entry(e, code + 1)->y() - entry->y(), 20);
        // The drawing area starts 2 pixels inside: its first pixel on the screen is the picture's.
        QCOMPARE(EditorWindow::Screen(entry, QRect(2, 2, 16, 16)), entry->Surface());
        // The same size taken from the outer corner includes part of the frame and must differ;
        // otherwise the check above would pass wherever the picture was drawn.
        QVERIFY(EditorWindow::Screen(entry, QRect(0, 0, 16, 16)) != entry->Surface());
    }
};

// Widgets need a QApplication, which this main creates. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPalette)
#include "tst_palette.moc"

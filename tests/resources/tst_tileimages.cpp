// The compiled-in tile images and icons: they load from the resource, have the size,
// opacity and colours the palette and the level view rely on, and are drawn as described.

#include <algorithm>
#include <set>

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "resources/ResourcePaths.h"

namespace {

// ORs in a full alpha byte, so Rgb(0x00AB00) is 0xFF00AB00. QImage::pixel() returns alpha as well,
// and without it no opaque pixel would equal a constant below.
constexpr QRgb Rgb(unsigned hex)
{
    return 0xFF000000u | hex;
}

constexpr QRgb kBlack = Rgb(0x000000);
// The greens here and on the next line differ by only a few units and are compared exactly.
// Merging the two sets would break the recolouring check in symbolBlockIsBlockMovedIntoFrame.
constexpr QRgb kBlockLight = Rgb(0xB8F8B8), kBlockFace = Rgb(0x00AB00), kBlockRing = Rgb(0x006B00);
constexpr QRgb kSymLight = Rgb(0xBDFBBD), kSymFace = Rgb(0x00AA00), kSymRing = Rgb(0x006900);
constexpr QRgb kFrame = Rgb(0x424142);
// Three near-identical yellows for different pictures. Extent and CountInRow match exact values,
// so asking for the wrong one finds nothing.
constexpr QRgb kYellow = Rgb(0xFFFF00), kYellowI = Rgb(0xF0FF00), kYellowT = Rgb(0xF6FF00);

QImage Load(const QString& path)
{
    // One common format lets images be compared with == and keeps alpha for the opacity checks. A
    // picture that fails to load stays null through the conversion, so callers can test isNull().
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// listIndex counts from 1 to 16. Outside that range SymbolImagePath gives an empty path.
QImage Symbol(int listIndex)
{
    return Load(zunk::SymbolImagePath(listIndex));
}

std::set<QRgb> Colours(const QImage& img)
{
    // The set keeps alpha in its values, so the same colour at two opacities counts twice. A null
    // image gives an empty set.
    std::set<QRgb> out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            out.insert(img.pixel(x, y));
        }
    }
    return out;
}

// Smallest rectangle holding every pixel of the colour.
QRect Extent(const QImage& img, QRgb colour)
{
    // Starts null, and uniting a null rectangle with another yields the other, so the first match
    // sets the bounds. If the colour is absent the result stays empty, with height 0 and bottom()
    // at -1.
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == colour) {
                r |= QRect(x, y, 1, 1);
            }
        }
    }
    return r;
}

// "#RRGGBB" list of the colours, readable in a failure message; alpha is shown when not opaque.
QString Describe(const std::set<QRgb>& colours)
{
    // The set iterates in ascending order, so equal sets give equal strings and the text can stand
    // in for the sets in QCOMPARE.
    QStringList names;
    for (QRgb c : colours) {
        QString name = QString::asprintf("#%06X", c & 0xFFFFFFu);
        if (qAlpha(c) != 255) {
            name += QString::asprintf("/a%d", qAlpha(c));
        }
        names << name;
    }
    return names.join(", ");
}

int CountInRow(const QImage& img, int y, QRgb colour)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
        n += img.pixel(x, y) == colour ? 1 : 0;
    }
    return n;
}

// Pixels equal, where fully transparent pixels match whatever colour they carry.
bool SamePicture(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            // Values 0x00FFFFFF and 0x00000000 both show nothing and so match. If just one of the
            // two is transparent, the pictures differ.
            if (pa != pb && !(qAlpha(pa) == 0 && qAlpha(pb) == 0)) {
                return false;
            }
        }
    }
    return true;
}

// Turns an arrow so that it points up: a down arrow is flipped, a sideways one transposed.
enum class Dir { Up, Down, Left, Right };
QImage PointingUp(const QImage& img, Dir dir)
{
    // Width and height are swapped for the sideways cases. The Up and Down branches read with the
    // same x and y ranges, so the picture must be square, as the 16 x 16 tiles are.
    QImage out(img.height(), img.width(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            switch (dir) {
            case Dir::Up:
                out.setPixel(x, y, img.pixel(x, y));
                break;
            case Dir::Down:
                out.setPixel(x, y, img.pixel(x, img.height() - 1 - y));
                break;
            case Dir::Left:
                out.setPixel(x, y, img.pixel(y, x));
                break;
            case Dir::Right:
                // Row 0 of the result is read from the rightmost column, 15 in a 16-wide tile,
                // which is where a right arrow has its tip. Left reads column 0 there, and Down
                // reads row 15.
                out.setPixel(x, y, img.pixel(img.width() - 1 - y, x));
                break;
            }
        }
    }
    return out;
}

} // namespace

// Lets Dir travel through a test data column and QFETCH. It has to stand at global scope, hence
// after the anonymous namespace closes.
Q_DECLARE_METATYPE(Dir)

class TileImagesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and finds its rows through the slot of the same
    // name with _data appended, so the two names must be changed together.
    void tileImage_data();
    void tileImage();
    void sharedSymbols_data();
    void sharedSymbols();
    void arrow_data();
    void arrow();
    void blockImage();
    void symbolBlockIsBlockMovedIntoFrame();
    void letterOverlays();
    void letterT();
    void letterX();
    void questionMarkHasSeparateDot();
    void windowIcon();
    void aboutIcon();
    void pathsOutsideTheListAreEmpty();
};

void TileImagesTest::tileImage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<QRgb>>("colours");

    // Used for the question marks as well as the arrows, since both are plain yellow on black.
    const QList<QRgb> arrow{kBlack, kYellow};
    const QList<QRgb> symBlock{kBlack, kFrame, kSymLight, kSymFace, kSymRing};
    QTest::newRow("block") << QString(zunk::kBlockImage) << QList<QRgb>{kBlack, kBlockLight, kBlockFace, kBlockRing};
    QTest::newRow("empty") << QString(zunk::kEmptyImage) << QList<QRgb>{kBlack};
    const QList<QList<QRgb>> symbols{
        symBlock,
        arrow,
        arrow,
        arrow,
        arrow,
        arrow,
        arrow,
        symBlock + QList<QRgb>{kYellowI},
        symBlock + QList<QRgb>{kYellowI},
        {kBlack, kYellowT},
        {kBlack, kYellowT},
        arrow,
        arrow,
        arrow,
        arrow,
        arrow,
    };
    for (int n = 1; n <= 16; ++n) {
        QTest::addRow("symbol%02d", n) << zunk::SymbolImagePath(n) << symbols[n - 1];
    }
}

void TileImagesTest::tileImage()
{
    QFETCH(QString, path);
    QFETCH(QList<QRgb>, colours);

    const QImage img = Load(path);
    QVERIFY2(!img.isNull(), qPrintable(path));
    QCOMPARE(img.size(), QSize(16, 16));
    const std::set<QRgb> used = Colours(img);
    for (QRgb c : used) {
        QVERIFY2(qAlpha(c) == 255, "every tile pixel is opaque");
    }
    // Fails on an extra colour as well as on a missing one. Comparing the descriptions makes the
    // failure print both palettes; order and repeats in the expected list do not matter.
    QCOMPARE(Describe(used), Describe(std::set<QRgb>(colours.begin(), colours.end())));
}

void TileImagesTest::sharedSymbols_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("up 2 = 6") << 2 << 6 << true;
    QTest::newRow("right 4 = 12") << 4 << 12 << true;
    QTest::newRow("left 5 = 13") << 5 << 13 << true;
    QTest::newRow("question 7 = 14") << 7 << 14 << true;
    QTest::newRow("question 7 = 15") << 7 << 15 << true;
    QTest::newRow("question 7 = 16") << 7 << 16 << true;
    // Look-alikes that must stay apart.
    QTest::newRow("up 2 != down 3") << 2 << 3 << false;
    QTest::newRow("right 4 != left 5") << 4 << 5 << false;
    QTest::newRow("block I 8 != block arrow I 9") << 8 << 9 << false;
    QTest::newRow("T 10 != X 11") << 10 << 11 << false;
}

void TileImagesTest::sharedSymbols()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, same);

    // Compares whole pictures rather than paths, so shared symbols may live in separate files as
    // long as their pixels agree.
    QCOMPARE(Symbol(first) == Symbol(second), same);
}

void TileImagesTest::arrow_data()
{
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<Dir>("dir");

    QTest::newRow("up") << 2 << Dir::Up;
    QTest::newRow("down") << 3 << Dir::Down;
    QTest::newRow("right") << 4 << Dir::Right;
    QTest::newRow("left") << 5 << Dir::Left;
}

void TileImagesTest::arrow()
{
    QFETCH(int, listIndex);
    QFETCH(Dir, dir);

    // Once turned, all four arrows meet the same checks. For a sideways arrow, the height of 14 is
    // its original width.
    const QImage img = PointingUp(Symbol(listIndex), dir);
    const QRect r = Extent(img, kYellow);
    QCOMPARE(r.height(), 14);
    QCOMPARE(r.width(), 11);

    // Tip first: a triangle widening to 11, then a shaft of 5 down to the end.
    QCOMPARE(CountInRow(img, r.top(), kYellow), 1);
    int row = r.top();
    // Starting at 0 lets the tip row in. The loop stops at the first row that is no wider than the
    // one before, so row is left on the first shaft row and the loop further down carries on from
    // there.
    int widest = 0;
    while (row <= r.bottom() && CountInRow(img, row, kYellow) > widest) {
        widest = CountInRow(img, row, kYellow);
        ++row;
    }
    QCOMPARE(widest, 11);
    // The head may take at most 6 of the 14 rows: widths 1, 3, 5, 7, 9, 11 would use six and leave
    // eight for the shaft. An arrow turned the wrong way fails here or earlier.
    QVERIFY2(row - r.top() < 14 / 2, "the widest row belongs to the head, in the pointing half");
    for (; row <= r.bottom(); ++row) {
        QCOMPARE(CountInRow(img, row, kYellow), 5);
    }
}

void TileImagesTest::blockImage()
{
    const QImage img = Load(zunk::kBlockImage);

    // Drawn in 2 x 2 steps: every step is one colour.
    for (int y = 0; y < 16; y += 2) {
        for (int x = 0; x < 16; x += 2) {
            const QRgb c = img.pixel(x, y);
            QVERIFY(img.pixel(x + 1, y) == c && img.pixel(x, y + 1) == c && img.pixel(x + 1, y + 1) == c);
        }
    }
    // Shadow: exactly the two last columns and rows are black all the way along.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(img.pixel(14, i), kBlack);
        QCOMPARE(img.pixel(15, i), kBlack);
        QCOMPARE(img.pixel(i, 14), kBlack);
        QCOMPARE(img.pixel(i, 15), kBlack);
    }
    // Stops at 13 because pixels 14 and 15 of this row and column already belong to the shadow.
    for (int i = 0; i < 14; ++i) {
        QVERIFY(img.pixel(13, i) != kBlack);
        QVERIFY(img.pixel(i, 13) != kBlack);
    }
    QCOMPARE(img.pixel(0, 0), kBlockLight);
    // The ring sits one step inside the face, around a mid-green centre with black in its
    // lower-right part only.
    QCOMPARE(Extent(img, kBlockRing), QRect(2, 2, 10, 10));
    // Column 1 lies between the outer edge and the ring, which starts at 2. With a ring one
    // 2-pixel step thick, the centre starts at (4, 4).
    QCOMPARE(img.pixel(1, 7), kBlockFace);
    QCOMPARE(img.pixel(4, 4), kBlockFace);
    const QRect centre(4, 4, 6, 6);
    // Cropping leaves out the black outer shadow, which would otherwise stretch the extent. It
    // also shifts coordinates: tile pixel (4, 4) becomes (0, 0), so the far edge is 5, not 9.
    const QRect shade = Extent(img.copy(centre), kBlack);
    QVERIFY(!shade.isEmpty());
    QVERIFY(shade.left() > 0 && shade.top() > 0);
    QVERIFY(shade.right() == centre.width() - 1 && shade.bottom() == centre.height() - 1);
}

void TileImagesTest::symbolBlockIsBlockMovedIntoFrame()
{
    const QImage block = Load(zunk::kBlockImage);
    const QImage sym = Symbol(1);
    // Maps the block's greens to the symbol's. Black passes through unchanged.
    const auto recolour = [](QRgb c) {
        if (c == kBlockLight)
            return kSymLight;
        if (c == kBlockFace)
            return kSymFace;
        if (c == kBlockRing)
            return kSymRing;
        return c;
    };
    // The frame runs along the top and left edges only; the other two sides end in the block's
    // shadow.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(sym.pixel(i, 0), kFrame);
        QCOMPARE(sym.pixel(0, i), kFrame);
    }
    for (int y = 1; y < 16; ++y) {
        for (int x = 1; x < 16; ++x) {
            // The block sits one pixel right and down: symbol pixel (1, 1) is the recoloured block
            // pixel (0, 0). Block row and column 15 fall off the edge, so one pixel of the
            // shadow's two remains.
            QCOMPARE(sym.pixel(x, y), recolour(block.pixel(x - 1, y - 1)));
        }
    }
}

void TileImagesTest::letterOverlays()
{
    // Code 7 adds only the I on the right of the code 0 block; code 8 adds only an arrow
    // on its left to code 7.
    const QImage base = Symbol(1);
    const QImage withI = Symbol(8);
    const QImage withArrow = Symbol(9);
    QRect addedI;
    QRect addedArrow;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (withI.pixel(x, y) != base.pixel(x, y)) {
                QCOMPARE(withI.pixel(x, y), kYellowI);
                addedI |= QRect(x, y, 1, 1);
            }
            // Compared with the picture that already has the I, not with the base, so the I's own
            // pixels are not taken for the arrow's.
            if (withArrow.pixel(x, y) != withI.pixel(x, y)) {
                QCOMPARE(withArrow.pixel(x, y), kYellowI);
                addedArrow |= QRect(x, y, 1, 1);
            }
        }
    }
    QCOMPARE(addedI.size(), QSize(4, 10));
    QVERIFY(addedI.left() >= 8);
    QVERIFY(!addedArrow.isEmpty());
    QVERIFY(addedArrow.right() < 8);
    QVERIFY2(CountInRow(withArrow, addedArrow.top(), kYellowI) - CountInRow(withI, addedArrow.top(), kYellowI)
                 < addedArrow.width(),
             "the arrow's top row is its narrow tip");
}

void TileImagesTest::letterT()
{
    const QImage img = Symbol(10);
    const QRect r = Extent(img, kYellowT);
    // Two full rows of 10 in an extent 10 wide make a solid bar; below it each row may hold only
    // the two stem pixels.
    QCOMPARE(CountInRow(img, r.top(), kYellowT), 10);
    QCOMPARE(CountInRow(img, r.top() + 1, kYellowT), 10);
    QCOMPARE(r.width(), 10);
    QVERIFY(r.height() > 6);
    for (int y = r.top() + 2; y <= r.bottom(); ++y) {
        QCOMPARE(CountInRow(img, y, kYellowT), 2);
        // For a width of 10, center() rounds down to left + 4, the left one of the two middle
        // columns, so the stem has to cover that column in each row.
        QCOMPARE(img.pixel(r.center().x(), y), kYellowT);
    }
}

void TileImagesTest::letterX()
{
    const QImage img = Symbol(11);
    const QRect r = Extent(img, kYellowT);
    QVERIFY(r.width() >= 11 && r.width() <= 13);
    QVERIFY(r.height() >= 11 && r.height() <= 13);
    // Mirrors left to right over the whole tile. In a 16-wide tile this makes left and right add
    // up to 15, so the width is even, and within 11 to 13 that means 12.
    QCOMPARE(img, img.mirrored(true, false));
    // Both diagonals run corner to corner, 3 pixels across where they do not meet.
    for (int i = 0; i < r.height(); ++i) {
        QCOMPARE(img.pixel(r.left() + i, r.top() + i), kYellowT);
        QCOMPARE(img.pixel(r.right() - i, r.top() + i), kYellowT);
    }
    // Two rows down the strokes are still apart, so the count is 3 + 3. Nearer the middle they
    // overlap and the sum no longer holds.
    QCOMPARE(CountInRow(img, r.top() + 2, kYellowT), 6);
}

void TileImagesTest::questionMarkHasSeparateDot()
{
    const QImage img = Symbol(7);
    const QRect r = Extent(img, kYellow);
    QVERIFY(r.height() >= 12);
    int blankRows = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The first and last rows of the extent hold yellow by definition, so a blank row can only
        // be a gap inside the figure, here the one between hook and dot.
        blankRows += CountInRow(img, y, kYellow) == 0 ? 1 : 0;
    }
    QCOMPARE(blankRows, 1);
    QCOMPARE(CountInRow(img, r.bottom(), kYellow), 3);
}

void TileImagesTest::windowIcon()
{
    const QImage img = Load(zunk::kWindowIcon);
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(32, 32));
    QVERIFY(Colours(img).size() <= 256);

    // The PNGs for a desktop entry are the same picture, the large one 4 times enlarged.
    QVERIFY(SamePicture(Load(zunk::kWindowIconPng), img));
    const QImage big = Load(zunk::kWindowIconPng128);
    QCOMPARE(big.size(), QSize(128, 128));
    // The fast transformation repeats pixels, turning each into a 4 x 4 square. Smooth scaling
    // would blend neighbours into colours the icon does not have.
    QVERIFY(SamePicture(big, img.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void TileImagesTest::aboutIcon()
{
    const QImage img = Load(zunk::kAboutIcon);
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(32, 32));
    const std::set<QRgb> used = Colours(img);
    QVERIFY(used.size() <= 16);
    QVERIFY(std::any_of(used.begin(), used.end(), [](QRgb c) { return qAlpha(c) == 0; }));
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    for (QRgb c : {Rgb(0xFFFFFF), Rgb(0x00FFFF), Rgb(0x800080), Rgb(0x00FF00), Rgb(0xFFFF00)}) {
        // Rgb() values are opaque, so each of these colours must occur at full alpha.
        QVERIFY2(used.count(c) == 1, qPrintable(QString::number(c, 16)));
    }
    // Slabs float above the building: nothing green or yellow below its cyan top.
    const int roofTop = Extent(img, Rgb(0x00FFFF)).top();
    QVERIFY(Extent(img, Rgb(0x00FF00)).bottom() < roofTop);
    QVERIFY(Extent(img, Rgb(0xFFFF00)).bottom() < roofTop);
    QVERIFY(Extent(img, Rgb(0x800080)).top() > roofTop);
}

void TileImagesTest::pathsOutsideTheListAreEmpty()
{
    // 0 and 17 are the nearest values outside the valid 1 to 16. They pin down the one-based
    // numbering that the loops and Symbol() here rely on.
    QVERIFY(zunk::SymbolImagePath(0).isEmpty());
    QVERIFY(zunk::SymbolImagePath(17).isEmpty());
    QCOMPARE(zunk::SymbolImagePath(16), QString(":/symbols/symbol16.xpm"));
}

QTEST_MAIN(TileImagesTest)
#include "tst_tileimages.moc"

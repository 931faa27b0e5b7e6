/*
 * Checks BitBlt against Expected, a slow model that decides about each pixel separately. Images
 * are filled with seeded noise, so a copy that is off by one pixel or reads the wrong source cell
 * shows up as a difference. The tests cover clipping, operations other than SRCCOPY, pixel
 * formats, overlap within one image, shared pixel data and null images. The return value is
 * checked as well: 1 for a source copy, even one that clips away to nothing, and 0 for the other
 * operations, which must leave the destination as it was.
 */
#include <cstdint>
#include <limits>
#include <random>

#include <QImage>
#include <QTest>

#include "editor/mdl_GDI.h"

namespace {

// The extreme positions and sizes: adding a width of 16 to the largest int overflows, so clipping
// arithmetic done in int would go wrong there.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// An opaque image of seeded-random colours.
QImage Noise(QSize size, std::uint32_t seed, QImage::Format format = QImage::Format_RGB32)
{
    // Filled as RGB32 and converted afterwards, because setPixel on an indexed image takes a table
    // index and not a colour. The generator gives the same numbers for a seed everywhere, so
    // failures repeat; source and destination use different seeds so that copied pixels stand out.
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    return image.convertToFormat(format);
}

// What a source copy must give, pixel by pixel: inside both images the source pixel, elsewhere
// the destination as it was.
QImage Expected(const QImage& dest, int x, int y, int w, int h, const QImage& src, int xs, int ys)
{
    // Starts from a deep copy and visits w * h pixels, so callers must limit huge sizes. With a
    // zero or negative size the loops do not run and the result is the unchanged destination.
    QImage out = dest.copy();
    for (long long row = 0; row < h; ++row)
        for (long long col = 0; col < w; ++col) {
            // Computed in long long so that extreme positions do not overflow. Source and
            // destination move together: with x = -1 and xs = 0, column 0 falls outside, and
            // column 1 puts source column 1 at destination column 0.
            const long long dx = x + col, dy = y + row, sx = xs + col, sy = ys + row;
            if (dx < 0 || dy < 0 || dx >= dest.width() || dy >= dest.height())
                continue;
            if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height())
                continue;
            out.setPixel(int(dx), int(dy), src.pixel(int(sx), int(sy)));
        }
    return out;
}

} // namespace

class TestGdi : public QObject {
    Q_OBJECT

private slots:
    // The destination is 448 x 384 and the source 16 x 16; the rows place the copy relative to
    // those sizes.
    void clipsAtEveryEdge_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("xs");
        QTest::addColumn<int>("ys");
        QTest::newRow("inside") << 32 << 16 << 16 << 16 << 0 << 0;
        QTest::newRow("top left corner") << 0 << 0 << 16 << 16 << 0 << 0;
        // An exact fit: 432 + 16 = 448 and 368 + 16 = 384, so nothing is clipped. From x = 433 on,
        // columns would be lost.
        QTest::newRow("bottom right corner") << 432 << 368 << 16 << 16 << 0 << 0;
        QTest::newRow("1 past the left") << -1 << 16 << 16 << 16 << 0 << 0;
        QTest::newRow("15 past the left") << -15 << 16 << 16 << 16 << 0 << 0;
        QTest::newRow("wholly left") << -16 << 16 << 16 << 16 << 0 << 0;
        QTest::newRow("1 past the top") << 32 << -1 << 16 << 16 << 0 << 0;
        QTest::newRow("wholly above") << 32 << -16 << 16 << 16 << 0 << 0;
        QTest::newRow("past the right") << 440 << 0 << 16 << 16 << 0 << 0;
        QTest::newRow("last column only") << 447 << 0 << 16 << 16 << 0 << 0;
        QTest::newRow("wholly right") << 448 << 0 << 16 << 16 << 0 << 0;
        QTest::newRow("past the bottom") << 0 << 380 << 16 << 16 << 0 << 0;
        QTest::newRow("last pixel only") << 447 << 383 << 16 << 16 << 0 << 0;
        QTest::newRow("wholly below") << 0 << 384 << 16 << 16 << 0 << 0;
        // Cut at the left and the bottom: source columns 8 to 15 and rows 0 to 7 land at columns 0
        // to 7 and rows 376 to 383.
        QTest::newRow("past two edges") << -8 << 376 << 16 << 16 << 0 << 0;
        QTest::newRow("source offset") << 100 << 100 << 8 << 8 << 4 << 6;
        // The source ends before the requested width: from column 8 only 8 of 16 columns exist,
        // and the rest of the destination keeps its pixels.
        QTest::newRow("source offset past its right") << 100 << 100 << 16 << 16 << 8 << 0;
        QTest::newRow("source offset past its bottom") << 100 << 100 << 16 << 16 << 0 << 12;
        // The first 4 columns and 3 rows have no source, so source pixel (0, 0) lands at (104,
        // 103) and not at (100, 100).
        QTest::newRow("negative source offset") << 100 << 100 << 16 << 16 << -4 << -3;
        QTest::newRow("source wholly missed") << 100 << 100 << 16 << 16 << 16 << 0;
        QTest::newRow("zero width") << 100 << 100 << 0 << 16 << 0 << 0;
        QTest::newRow("negative height") << 100 << 100 << 16 << -5 << 0 << 0;
        QTest::newRow("larger than the source") << 0 << 0 << 100 << 100 << 0 << 0;
        QTest::newRow("far right") << (1 << 30) << 0 << 16 << 16 << 0 << 0;
        QTest::newRow("far left") << -(1 << 30) << 0 << 16 << 16 << 0 << 0;
        QTest::newRow("int max") << kIntMax << kIntMax << 16 << 16 << 0 << 0;
        QTest::newRow("int min") << kIntMin << kIntMin << 16 << 16 << 0 << 0;
        QTest::newRow("int min source") << 0 << 0 << 16 << 16 << kIntMin << kIntMin;
        // The far edge, about 2^31 away, has to be cut to the source's 16 pixels, while the start
        // is cut at the destination: source pixel (8, 8) lands at (0, 0).
        QTest::newRow("int max size") << -8 << -8 << kIntMax << kIntMax << 0 << 0;
    }
    void clipsAtEveryEdge()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, xs);
        QFETCH(int, ys);
        QImage dest = Noise(QSize(448, 384), 1);
        const QImage src = Noise(QSize(16, 16), 2);
        // Limits the model's loops, which would otherwise take about 2^62 steps for the largest
        // size. Nothing is lost by it, as the source has only 16 columns and rows to give.
        const QImage expected = Expected(dest, x, y, qMin(w, 4096), qMin(h, 4096), src, xs, ys);
        // 1 is expected for every row, including those where no pixel is copied.
        QCOMPARE(BitBlt(dest, x, y, w, h, src, xs, ys, SRCCOPY), 1);
        QCOMPARE(dest, expected);
        QCOMPARE(dest.size(), QSize(448, 384));
    }

    void unsupportedOperationsCopyNothing_data()
    {
        QTest::addColumn<quint32>("rop");
        QTest::newRow("SRCPAINT") << quint32(0x00EE0086);
        QTest::newRow("SRCAND") << quint32(0x008800C6);
        QTest::newRow("SRCINVERT") << quint32(0x00660046);
        QTest::newRow("BLACKNESS") << quint32(0x00000042);
        QTest::newRow("zero") << quint32(0);
    }
    void unsupportedOperationsCopyNothing()
    {
        QFETCH(quint32, rop);
        QImage dest = Noise(QSize(64, 64), 3);
        const QImage before = dest.copy();
        // The area lies inside both images, so an unchanged destination is due to the operation
        // and not to clipping.
        QCOMPARE(BitBlt(dest, 0, 0, 16, 16, Noise(QSize(16, 16), 4), 0, 0, rop), 0);
        QCOMPARE(dest, before);
    }

    void copiesBetweenFormats_data()
    {
        QTest::addColumn<int>("srcFormat");
        QTest::addColumn<int>("destFormat");
        QTest::newRow("RGB32 to RGB32") << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32 to RGB32") << int(QImage::Format_ARGB32) << int(QImage::Format_RGB32);
        QTest::newRow("premultiplied to RGB32")
            << int(QImage::Format_ARGB32_Premultiplied) << int(QImage::Format_RGB32);
        QTest::newRow("RGB888 to RGB32") << int(QImage::Format_RGB888) << int(QImage::Format_RGB32);
        QTest::newRow("RGB16 to RGB32") << int(QImage::Format_RGB16) << int(QImage::Format_RGB32);
        QTest::newRow("indexed to RGB32") << int(QImage::Format_Indexed8) << int(QImage::Format_RGB32);
        QTest::newRow("RGB32 to ARGB32") << int(QImage::Format_RGB32) << int(QImage::Format_ARGB32);
        QTest::newRow("RGB32 to RGB888") << int(QImage::Format_RGB32) << int(QImage::Format_RGB888);
    }
    void copiesBetweenFormats()
    {
        QFETCH(int, srcFormat);
        QFETCH(int, destFormat);
        // Colours every format holds exactly, so the copy must keep them.
        const QImage exact = Noise(QSize(16, 16), 5, QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32);
        QImage src = exact.convertToFormat(QImage::Format(srcFormat));
        // 256 pixels have at most 256 colours, which just fits an 8-bit colour table. This makes
        // sure the conversion kept them all, so that a later mismatch comes from the copy.
        if (srcFormat == QImage::Format_Indexed8)
            QVERIFY(src.convertToFormat(QImage::Format_RGB32) == exact);
        QImage dest = Noise(QSize(64, 48), 6, QImage::Format(destFormat));
        // At row 40 of 48 only 8 of the 16 rows fit, so the conversion is tested together with
        // clipping at the bottom.
        const QImage expected = Expected(dest, 40, 40, 16, 16, src, 0, 0);
        QCOMPARE(BitBlt(dest, 40, 40, 16, 16, src, 0, 0, SRCCOPY), 1);
        // The copy converts the pixels to the destination's format; the destination must not take
        // on the source's.
        QCOMPARE(dest.format(), QImage::Format(destFormat));
        // Both sides are brought to RGB32 so that the comparison is about colours alone.
        QCOMPARE(dest.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }

    void copyWithinOneImage_data()
    {
        // The row names give the direction from source to destination. Copying right or down needs
        // the opposite order from left or up if pixels are not to be overwritten before they are
        // read.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("xs");
        QTest::addColumn<int>("ys");
        QTest::newRow("down and right") << 4 << 4 << 0 << 0;
        QTest::newRow("up and left") << 0 << 0 << 4 << 4;
        QTest::newRow("right by one") << 1 << 0 << 0 << 0;
        QTest::newRow("left by one") << 0 << 0 << 1 << 0;
        QTest::newRow("down by one") << 0 << 1 << 0 << 0;
        QTest::newRow("onto itself") << 3 << 3 << 3 << 3;
    }
    void copyWithinOneImage()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, xs);
        QFETCH(int, ys);
        // One format with 4 bytes per pixel and one with 3, so that overlap is tested for both
        // pixel widths.
        for (const auto format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            QImage image = Noise(QSize(32, 32), 7, format);
            // The model reads from a separate snapshot, so the result must be as if the source had
            // been read in full before any write. For "right by one", a plain left to right copy
            // would carry column 0 into each following column.
            const QImage expected = Expected(image, x, y, 16, 16, image.copy(), xs, ys);
            QCOMPARE(BitBlt(image, x, y, 16, 16, image, xs, ys, SRCCOPY), 1);
            QCOMPARE(image, expected);
        }
    }

    void sharedSourceIsNotChanged()
    {
        // The destination shares its pixels with the source until the copy writes.
        const QImage src = Noise(QSize(32, 32), 8);
        // A deep copy, taken while src is intact. A plain assignment would share the same pixels
        // and change along with them, hiding the very damage looked for.
        const QImage before = src.copy();
        QImage dest = src;
        QCOMPARE(BitBlt(dest, 8, 8, 16, 16, src, 0, 0, SRCCOPY), 1);
        QCOMPARE(src, before);
        // The destination must still receive the copy, although its pixels had to be separated
        // from the source first.
        QCOMPARE(dest, Expected(before, 8, 8, 16, 16, before, 0, 0));
    }

    void nullImagesAreHarmless()
    {
        QImage null;
        const QImage src = Noise(QSize(16, 16), 9);
        // A null destination counts as a copy clipped to nothing: the result is 1 and the image
        // stays null, with no pixels allocated for it.
        QCOMPARE(BitBlt(null, 0, 0, 16, 16, src, 0, 0, SRCCOPY), 1);
        QVERIFY(null.isNull());
        QImage dest = Noise(QSize(16, 16), 10);
        const QImage before = dest.copy();
        // A null source has no pixel to give, so the call reports 1 and the destination keeps its
        // contents.
        QCOMPARE(BitBlt(dest, 0, 0, 16, 16, QImage(), 0, 0, SRCCOPY), 1);
        QCOMPARE(dest, before);
    }
};

QTEST_MAIN(TestGdi)
#include "tst_gdi.moc"

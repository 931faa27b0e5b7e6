#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QTest>

#include "editor/DeviceFont.h"
#include "editor/FastLabel.h"

namespace {

// The readout's box and face, as the main window lays them out.
constexpr QSize kBox(65, 25);

// A pixel size keeps the text height independent of the screen's resolution, which matters because
// two lines have to fit into a box 25 pixels high.
QFont ReadoutFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setStretch(QFont::Condensed);
    return font;
}

// A label of the readout's size and face in a window of its own.
struct LabelWindow {
    // Declared before label because members are built in this order and the label needs a finished
    // parent. The window then owns the label and deletes it, so the raw pointer needs no delete.
    QWidget window;
    FastLabel* label;

    LabelWindow() : label(new FastLabel(&window))
    {
        // Set on the window, not on the label, which takes it over by inheritance. A later font or
        // palette change on the window reaches the label in the same way.
        window.setFont(ReadoutFont());
        // 75 x 35 pixels, which leaves a margin of 5 around the box placed at (5, 5).
        window.resize(kBox + QSize(10, 10));
        label->setGeometry(QRect(QPoint(5, 5), kBox));
    }

    // Shows the window and lets it paint, so later texts take the path of partial updates.
    bool Show()
    {
        // Failure is returned, not asserted, because QVERIFY leaves only the function it stands
        // in; callers wrap this call in QVERIFY to end the test itself.
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QCoreApplication::processEvents();
        return true;
    }
};

// Has the widget paint itself into a pixmap, which also works for a window that was never shown.
// Both sides of a comparison go through the same conversion, so they differ only where colours
// differ.
QImage Rendering(FastLabel& label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of rows [top, bottom) that differ from the background.
int InkIn(const QImage& image, int top, int bottom, QRgb background)
{
    // The lower bound is exclusive and cut to the image, so a range reaching past the last row
    // counts just the rows that exist.
    int ink = 0;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != background ? 1 : 0;
    return ink;
}

// The ink of each line of text in an image: the bounding box of the pixels unlike the background
// in each band of rows between blank rows.
QList<QRect> InkLines(const QImage& image, QRgb background)
{
    QList<QRect> lines;
    QRect line;
    for (int y = 0; y <= image.height(); ++y) {
        QRect row;
        for (int x = 0; y < image.height() && x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                row |= QRect(x, y, 1, 1);
        if (!row.isEmpty()) {
            line |= row;
        } else if (!line.isEmpty()) {
            lines.append(line);
            line = QRect();
        }
    }
    return lines;
}

// Makes the texts the label is given to make later, counting how often it is asked to.
int made = 0;
QString MadeLater(double which)
{
    ++made;
    static const char* const texts[] = {"0.0000000000 secs", "0.0156250000 secs", "0.0312500000 secs"};
    return QString::fromLatin1(texts[int(which)]);
}

} // namespace

class TestFastLabel : public QObject {
    Q_OBJECT

private slots:
    // Each row is a sequence of texts set one after the other; only the state after the last one
    // is compared.
    void partialUpdatesLeaveWhatAFreshLabelShows_data()
    {
        QTest::addColumn<QStringList>("texts");
        const QString readout = QStringLiteral("X:32 Y:16\r\nX:37 Y:21");
        QTest::newRow("pointer moves") << QStringList{readout, QStringLiteral("X:48 Y:16\r\nX:53 Y:21"), readout};
        QTest::newRow("lines grow") << QStringList{QStringLiteral("X:0 Y:0\r\nX:1 Y:2"), readout};
        QTest::newRow("lines shrink") << QStringList{readout, QStringLiteral("X:0 Y:0\r\nX:1 Y:2")};
        QTest::newRow("negative and wide")
            << QStringList{readout, QStringLiteral("X:32 Y:16\r\nX:-40.75 Y:500.125"), readout};
        // Goes from two lines to one, then to three, with "\n" and "\r\n" both used as line ends
        // and an empty line in the middle at the end.
        QTest::newRow("line count changes")
            << QStringList{readout, QStringLiteral("X:32"), QStringLiteral("a\nb\nc"), QStringLiteral("a\r\n\r\nc")};
        QTest::newRow("to empty") << QStringList{readout, QString()};
        QTest::newRow("from empty") << QStringList{QString(), readout};
        // The accented letter is first in the second line only, then in the first line only, with
        // plain ASCII between, so the change is made in both directions.
        QTest::newRow("non-ASCII and back")
            << QStringList{readout, QStringLiteral("X:32 Y:16\r\nX:37 \u00e9:21"), readout,
                           QStringLiteral("\u00c5\u00e9\u00df\r\nX:37 Y:21"), QStringLiteral("X:3")};
        QTest::newRow("tab falls back") << QStringList{readout, QStringLiteral("X:32\tY:16\r\nX:37 Y:21"), readout};
        QTest::newRow("past the box") << QStringList{QStringLiteral("WWWWWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWWWW\nWWW"),
                                                     readout};
    }

    void partialUpdatesLeaveWhatAFreshLabelShows()
    {
        QFETCH(QStringList, texts);
        LabelWindow shown;
        QVERIFY(shown.Show());
        // Events are processed after each text so that it is painted before the next arrives.
        // Without this, several changes could merge into one paint and the steps between would go
        // untested.
        for (const QString& text : texts) {
            shown.label->setText(text);
            QCoreApplication::processEvents();
        }
        QCOMPARE(shown.label->text(), texts.last());

        // This window is never shown, so its label has no earlier text or paint to carry over.
        LabelWindow fresh;
        fresh.label->setText(texts.last());
        QCOMPARE(Rendering(*shown.label), Rendering(*fresh.label));
    }

    void textsSetWhileHiddenShowOnceShown()
    {
        LabelWindow shown;
        QVERIFY(shown.Show());
        shown.label->setText(QStringLiteral("0.0100000000 secs"));
        shown.label->hide();
        // Set while the label is hidden, so the new text has to appear when it is shown again,
        // with no further setText to prompt it.
        shown.label->setText(QStringLiteral("1.5000000000 secs"));
        shown.label->show();
        QCoreApplication::processEvents();

        LabelWindow fresh;
        fresh.label->setText(QStringLiteral("1.5000000000 secs"));
        QCOMPARE(Rendering(*shown.label), Rendering(*fresh.label));
    }

    // Latin-1 texts (the redraw time) make the same label as QStrings, hidden or shown, and a
    // copy of the text taken before keeps what it held.
    void latin1TextsMatchQStrings_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden") << false;
        QTest::newRow("shown") << true;
    }

    void latin1TextsMatchQStrings()
    {
        QFETCH(bool, shown);
        LabelWindow window;
        if (shown)
            QVERIFY(window.Show());
        window.label->setText(QLatin1String("0.0100000000 secs"));
        // This copy may share its characters with the label. The next text is also 17 characters
        // long, so writing it over the old one in place would change the copy too.
        const QString before = window.label->text();
        window.label->setText(QLatin1String("1.5000000000 secs"));
        QCOMPARE(before, QStringLiteral("0.0100000000 secs"));
        QCOMPARE(window.label->text(), QStringLiteral("1.5000000000 secs"));
        // Shorter than the text before it, so nothing of the longer text may remain at its end.
        window.label->setText(QLatin1String("1.5 secs"));
        QCOMPARE(window.label->text(), QStringLiteral("1.5 secs"));
        if (!shown)
            QVERIFY(window.Show());

        LabelWindow fresh;
        fresh.label->setText(QStringLiteral("1.5 secs"));
        QCOMPARE(Rendering(*window.label), Rendering(*fresh.label));
    }

    // A text set to be made later is made only when something needs it, hidden, and at once when
    // shown; the last one set is the text, whether a plain text came before or after it; the label
    // then reads and draws as one given that text directly.
    void textsMadeLaterMatchTextsSetAtOnce_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("plainAfter");
        QTest::addColumn<int>("madeBeforeRead");
        QTest::addColumn<QString>("text");
        QTest::newRow("hidden") << false << false << 0 << QStringLiteral("0.0312500000 secs");
        QTest::newRow("shown") << true << false << 3 << QStringLiteral("0.0312500000 secs");
        QTest::newRow("hidden, plain text after") << false << true << 0 << QStringLiteral("0.0100000000 secs");
        QTest::newRow("shown, plain text after") << true << true << 3 << QStringLiteral("0.0100000000 secs");
    }

    void textsMadeLaterMatchTextsSetAtOnce()
    {
        QFETCH(bool, shown);
        QFETCH(bool, plainAfter);
        QFETCH(int, madeBeforeRead);
        QFETCH(QString, text);
        LabelWindow window;
        if (shown)
            QVERIFY(window.Show());
        window.label->setText(QStringLiteral("0.0100000000 secs"));
        made = 0;
        for (double later = 0; later < 3; ++later)
            window.label->setTextLater(&MadeLater, later);
        if (plainAfter)
            window.label->setText(QStringLiteral("0.0100000000 secs"));
        QCOMPARE(made, madeBeforeRead);
        QCOMPARE(window.label->text(), text);
        QCOMPARE(QAccessible::queryAccessibleInterface(window.label)->text(QAccessible::Name), text);
        QCOMPARE(made, plainAfter || shown ? madeBeforeRead : 1);
        if (!shown)
            QVERIFY(window.Show());

        LabelWindow fresh;
        fresh.label->setText(text);
        QCOMPARE(Rendering(*window.label), Rendering(*fresh.label));
    }

    void fontAndPaletteChangesRedrawTheText()
    {
        const QString readout = QStringLiteral("X:32 Y:16\r\nX:37 Y:21");
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::darkBlue);
        palette.setColor(QPalette::WindowText, Qt::yellow);
        QFont smaller = ReadoutFont();
        smaller.setPixelSize(9);

        LabelWindow shown;
        QVERIFY(shown.Show());
        shown.label->setText(readout);
        QCoreApplication::processEvents();
        // Only the window is changed and no text is set afterwards; the label has to pick up the
        // new colours and size from the inherited change alone.
        shown.window.setPalette(palette);
        shown.window.setFont(smaller);
        QCoreApplication::processEvents();

        LabelWindow fresh;
        fresh.window.setPalette(palette);
        fresh.window.setFont(smaller);
        fresh.label->setText(readout);
        const QImage rendering = Rendering(*shown.label);
        QCOMPARE(rendering, Rendering(*fresh.label));
        // The top right pixel, (64, 0), must have the new background. The comparison above would
        // also pass if both labels ignored the palette.
        QCOMPARE(rendering.pixel(kBox.width() - 1, 0), QColor(Qt::darkBlue).rgb());
    }

    void bothReadoutLinesHaveInkInTheBox()
    {
        LabelWindow shown;
        QVERIFY(shown.Show());
        shown.label->setText(QStringLiteral("X:32 Y:16\r\nX:37 Y:21"));
        const QImage image = Rendering(*shown.label);
        const qreal dpr = shown.label->devicePixelRatioF();
        QCOMPARE(image.size(), (QSizeF(kBox) * dpr).toSize());
        const QRgb background = shown.label->palette().color(QPalette::Window).rgb();
        // The readout's characters stand on the baseline: the second one must lie in the box.
        const QFontMetricsF metrics(ReadoutFont());
        const int spacing = qRound(metrics.lineSpacing() * dpr);
        QVERIFY2(spacing + qRound(metrics.ascent() * dpr) <= image.height(), qPrintable(QString::number(spacing)));
        QVERIFY(InkIn(image, 0, spacing, background) > 0);
        QVERIFY(InkIn(image, spacing, image.height(), background) > 0);
    }

    // At any scale (ctest runs this at 125 %, 150 % and 200 % too) the label draws the text where a
    // QLabel of its font draws it, glyph for glyph at the screen's resolution: not a smaller image
    // scaled up, and not spaced out by advances rounded to whole logical pixels.
    void drawsTheTextAsAQLabelDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("readout") << QStringLiteral("X:32 Y:16\r\nX:37 Y:21");
        QTest::newRow("fractions") << QStringLiteral("X:-40.75 Y:5.125");
        QTest::newRow("letters") << QStringLiteral("Selected: Load");
    }

    void drawsTheTextAsAQLabelDoes()
    {
        QFETCH(QString, text);
        LabelWindow shown;
        QVERIFY(shown.Show());
        shown.label->setText(QStringLiteral("X:0 Y:0"));
        QCoreApplication::processEvents();
        shown.label->setText(text);
        QCoreApplication::processEvents();
        const QImage drawn = Rendering(*shown.label);

        // What the label is to match: a QLabel unscaled, in the font at the device's size, and
        // without pair kerning (the label sets each glyph at the sum of the advances before it).
        const qreal dpr = shown.label->devicePixelRatioF();
        QFont deviceFont = DeviceFont(ReadoutFont(), dpr, shown.label->logicalDpiY());
        deviceFont.setKerning(false);
        QLabel reference(QString(text).remove(QLatin1Char('\r')));
        reference.setFont(deviceFont);
        reference.resize(drawn.size());
        reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QImage expected(drawn.size(), QImage::Format_RGB32);
        reference.render(&expected);

        const QRgb background = shown.label->palette().color(QPalette::Window).rgb();
        const QList<QRect> lines = InkLines(drawn, background);
        const QList<QRect> expectedLines = InkLines(expected, background);
        QCOMPARE(lines.size(), expectedLines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString where = QStringLiteral("line %1: %2,%3 %4x%5, a QLabel's %6,%7 %8x%9")
                                      .arg(i)
                                      .arg(lines[i].x())
                                      .arg(lines[i].y())
                                      .arg(lines[i].width())
                                      .arg(lines[i].height())
                                      .arg(expectedLines[i].x())
                                      .arg(expectedLines[i].y())
                                      .arg(expectedLines[i].width())
                                      .arg(expectedLines[i].height());
            // A pixel either way for rounding; a drift of a pixel a glyph would be many.
            QVERIFY2(std::abs(lines[i].left() - expectedLines[i].left()) <= 1, qPrintable(where));
            QVERIFY2(std::abs(lines[i].right() - expectedLines[i].right()) <= 1, qPrintable(where));
            QVERIFY2(std::abs(lines[i].top() - expectedLines[i].top()) <= 1, qPrintable(where));
            QVERIFY2(std::abs(lines[i].bottom() - expectedLines[i].bottom()) <= 1, qPrintable(where));
        }
        // Drawn at the screen's resolution, the glyphs differ from a QLabel's only by antialiasing at
        // their edges (its pens fall between pixels). Scaled up from logical pixels each edge smears
        // over more pixels: then more pixels differ than the reference has ink.
        int differing = 0;
        int ink = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                ink += expected.pixel(x, y) != background ? 1 : 0;
                differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        QVERIFY2(differing < ink, qPrintable(QStringLiteral("%1 pixels differ, %2 of ink").arg(differing).arg(ink)));
    }

    // Fitted to two lines, the readout keeps both whole in its box at every scale, however large
    // the face; a face that fits already is left as it is.
    void fittedLinesStandWholeInTheBox_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("the readout's") << 11;
        QTest::newRow("too large") << 16;
        QTest::newRow("far too large") << 40;
    }

    void fittedLinesStandWholeInTheBox()
    {
        QFETCH(int, pixelSize);
        QFont font = ReadoutFont();
        font.setPixelSize(pixelSize);
        const QString readout = QStringLiteral("X:32 Y:16\r\nX:32 Y:16");
        LabelWindow fitted;
        fitted.window.setFont(font);
        fitted.label->setFittedLines(2, QStringLiteral("X:0123456789 Y"));
        fitted.label->setText(readout);
        LabelWindow plain;
        plain.window.setFont(font);
        plain.label->setText(readout);

        const QImage image = Rendering(*fitted.label);
        const QRgb background = fitted.label->palette().color(QPalette::Window).rgb();
        const QList<QRect> lines = InkLines(image, background);
        QCOMPARE(lines.size(), 2);
        // Whole: the lines are alike, so a cut one is lower than the other.
        QCOMPARE(lines[1].height(), lines[0].height());
        const QFontMetricsF metrics(DeviceFont(font, fitted.label->devicePixelRatioF(), fitted.label->logicalDpiY()));
        if (qRound(metrics.lineSpacing()) + qRound(metrics.ascent()) <= image.height())
            QCOMPARE(image, Rendering(*plain.label));
        else
            QVERIFY(image != Rendering(*plain.label));
    }

    // A screen reader reads the label as a QLabel: static text named by what it shows, on every path
    // a text takes (drawn later while hidden, partly redrawn, drawn by drawText).
    void screenReadersGetTheText_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("hidden") << false << QStringLiteral("0.0156250000 secs");
        QTest::newRow("shown, partial redraw") << true << QStringLiteral("X:32 Y:16\r\nX:37 Y:21");
        QTest::newRow("shown, not ASCII") << true << QStringLiteral("X:\u00df");
    }

    void screenReadersGetTheText()
    {
        QFETCH(bool, shown);
        QFETCH(QString, text);
        LabelWindow window;
        if (shown)
            QVERIFY(window.Show());
        // A first text, so that the one under test arrives as a change to existing text.
        window.label->setText(QStringLiteral("X:0 Y:0"));
        window.label->setText(text);

        // The interface belongs to Qt's accessibility cache and is not deleted here.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window.label);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::StaticText);
        QCOMPARE(face->text(QAccessible::Name), text);
        QCOMPARE(face->text(QAccessible::Value), text);
        QCOMPARE(window.label->text(), text);
    }
};

QTEST_MAIN(TestFastLabel)
#include "tst_fastlabel.moc"

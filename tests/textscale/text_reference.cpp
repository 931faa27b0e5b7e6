// The reference for the screen check of the editor's text at a display scale (tst_textscale.py).
// At the scale of the screen it runs on it builds the main window as zunk does, unshown, and
// prints where each captioned control's text lies in the window, its font at the device's size
// and its text (the readout's is what the pointer at a point it chooses makes). Run again with
// scaling off (QT_ENABLE_HIGHDPI_SCALING=0), it draws each of those texts with a QLabel in that
// font, as text at 100 % is drawn, and prints the ink of each line.
// Usage: text_reference           prints "pointer DX DY" (device pixels from the window's corner),
//                                 "menu_file X Y", "txt_curLevel X Y" (where to click), then
//                                 "NAME<tab>X Y W H<tab>FONT<tab>TEXT" for each control
//        text_reference --draw F  prints "NAME X Y W H  W,H W,H ..." for each control of file F
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>

#include "editor/DeviceFont.h"
#include "editor/FastLabel.h"
#include "editor/LevelView.h"
#include "editor/QtUserPrompts.h"
#include "editor/ScaledTextStyle.h"
#include "editor/frm_LevEdit.h"

namespace {

// Dark enough to be a glyph's body rather than its antialiased rim or a control's frame.
constexpr int kInk = 128;

// The ink boxes (width, height) of the bands of rows with dark pixels, top to bottom.
QList<QSize> InkLines(const QImage& image)
{
    QList<QSize> lines;
    QRect line;
    for (int y = 0; y <= image.height(); ++y) {
        QRect row;
        for (int x = 0; y < image.height() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < kInk)
                row |= QRect(x, y, 1, 1);
        if (!row.isEmpty()) {
            line |= row;
        } else if (!line.isEmpty()) {
            lines.append(line.size());
            line = QRect();
        }
    }
    return lines;
}

// One control for the drawing run: its place on the screen, its font and its text on one line.
void Print(const char* name, const QRect& device, const QString& text, const QFont& deviceFont)
{
    std::printf("%s\t%d %d %d %d\t%s\t%s\n", name, device.x(), device.y(), device.width(), device.height(),
                qPrintable(deviceFont.toString()),
                qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
}

// The drawing run, unscaled: each control of the layout file as "NAME X Y W H  W,H W,H ...",
// the ink of its text drawn by a QLabel in its font.
int Draw(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 2;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (fields.size() != 4) {
            if (fields.size() == 1)
                continue;
            return 2;
        }
        QFont font;
        font.fromString(fields[2]);
        QLabel label(QString(fields[3]).replace(QLatin1String("\\n"), QLatin1String("\n")));
        // Set glyph by glyph, the readout has no pair kerning (which the font's text leaves out).
        font.setKerning(fields[0] != QLatin1String("lbl_pos"));
        label.setFont(font);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.setMargin(2);
        label.resize(label.sizeHint());
        QImage image(label.size(), QImage::Format_RGB32);
        label.render(&image);
        std::printf("%s %s ", qPrintable(fields[0]), qPrintable(fields[1]));
        for (const QSize& line : InkLines(image))
            std::printf(" %d,%d", line.width(), line.height());
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--draw")
        return Draw(QString::fromLocal8Bit(argv[2]));
    QApplication::setStyle(new ScaledTextStyle);
    QtUserPrompts prompts;
    frm_LevEdit window(prompts);
    window.ensurePolished();
    window.centralWidget()->ensurePolished();
    // The menu bar and the controls where the shown window has them.
    window.layout()->activate();
    const qreal dpr = window.devicePixelRatioF();
    const int dpi = window.logicalDpiY();
    // Device pixels from the window's corner of a rectangle of `widget`, shrunk by `inset`.
    const auto device = [&](const QWidget* widget, QRect rect, int inset) {
        const QPoint at = widget->mapTo(&window, rect.topLeft());
        const QRect scaled(qFloor(at.x() * dpr), qFloor(at.y() * dpr), qCeil(rect.width() * dpr),
                           qCeil(rect.height() * dpr));
        return scaled.adjusted(inset, inset, -inset, -inset);
    };

    // A point in the level where the pointer's position is whole in logical pixels, so the
    // readout's text is known: a device offset from the window's corner divisible by the ratio.
    const QPoint view = window.pic_level->mapTo(&window, QPoint(2, 2));
    int dx = int(std::ceil((view.x() + 100) * dpr));
    int dy = int(std::ceil((view.y() + 60) * dpr));
    while (std::abs(dx / dpr - std::round(dx / dpr)) > 1e-6)
        ++dx;
    while (std::abs(dy / dpr - std::round(dy / dpr)) > 1e-6)
        ++dy;
    std::printf("pointer %d %d\n", dx, dy);
    // Where a hand reaches the File menu and the level box.
    const QRect file = window.menuBar()->actionGeometry(window.mnu_File->menuAction());
    const QRect fileOnScreen = device(window.menuBar(), file, 0);
    std::printf("menu_file %d %d\n", fileOnScreen.center().x(), fileOnScreen.center().y());
    const QRect levelBox = device(window.txt_curLevel, window.txt_curLevel->rect(), 0);
    std::printf("txt_curLevel %d %d\n", levelBox.center().x(), levelBox.center().y());
    window.pic_level_MouseMove(0, 0, float(std::round(dx / dpr) - view.x()), float(std::round(dy / dpr) - view.y()));

    // The readout draws in its own fitted font: grabbing it makes it choose.
    window.lbl_pos->grab();
    Print("lbl_pos", device(window.lbl_pos, window.lbl_pos->rect(), 0),
          QString(window.lbl_pos->text()).remove(QLatin1Char('\r')), window.lbl_pos->drawingFont());
    Print("Label1", device(window.Label1, window.Label1->rect(), 0), window.Label1->text(),
          DeviceFont(window.Label1->font(), dpr, dpi));
    QStyleOptionButton box;
    box.initFrom(window.chk_showsymbols);
    const QRect caption =
        window.chk_showsymbols->style()->subElementRect(QStyle::SE_CheckBoxContents, &box, window.chk_showsymbols);
    Print("chk_showsymbols", device(window.chk_showsymbols, caption, 0), window.chk_showsymbols->text(),
          DeviceFont(window.chk_showsymbols->font(), dpr, dpi));
    for (QPushButton* button : {window.cmd_load, window.cmd_save})
        // Inside the frame and the focus rectangle, which are drawn 3 pixels in.
        Print(qPrintable(button->objectName()), device(button, button->rect(), qCeil(4 * dpr)), button->text(),
              DeviceFont(button->font(), dpr, dpi));
    return 0;
}

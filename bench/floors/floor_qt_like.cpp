// The like-for-like floor of the editor's window: the same widgets in the same places, made the
// plain Qt way, with nothing of the editor behind them. A menu bar with the same menus and items,
// a 448 x 384 picture box, 16 palette boxes, the position label, "Selected:" and its box, the
// check box, the text box, two buttons and the status bar. A click on the view toggles the cell
// between two tiles (the one it does not show), a move with the left button held copies a tile to the cell under the
// pointer, every move over the view writes the position into the label, and the check box puts
// the other look on the palette and redraws every cell of the view from it, by a grid of codes:
// a program whose grid is edited cannot keep the other look's whole picture ready, so this is
// the least its switch does. Like the editor's, the redraw reads a monotonic clock before the
// first cell and after each one, for the elapsed time a hidden label below the window's edge
// shows; the floor makes that text once, from the last reading, as the least that gives the
// same label. File / Open ROM opens the file dialog the editor opens on Linux (Qt's
// own, its icons by name alone) and gives back what the dialog leaves behind as the editor does,
// so that the memory after it is the least a program that ran that dialog keeps; Load reads the
// level's 336 bytes from the file chosen and draws the grid of their codes. Argument: x,y of the
// window; without one it is centred, as the editor centres itself.

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <malloc.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QThreadPool>

#include "bench/floors/FloorBox.h"
#include "bench/floors/FloorLayout.h"
#include "editor/NameOnlyIconProvider.h"
#include "level/LevelLayout.h"

using namespace zunk::floors;

namespace {

// Entries, cells and codes are counted in int, as the editor counts them; this turns one into a
// place in an array.
constexpr std::size_t At(int index)
{
    return static_cast<std::size_t>(index);
}

QRect Place(const int* at)
{
    return QRect(at[0], at[1], at[2], at[3]);
}

// Palette entry k of look `look` (0 plain, 1 the other): entry 0 of the plain look shows the
// checked tile, which the benchmark looks for to find the menu bar's height.
void FillEntry(QImage& image, int k, int look)
{
    if (k == 0 && look == 0) {
        const std::vector<std::uint32_t> tile = Tile(1);
        for (int y = 0; y < kCell; ++y)
            std::memcpy(image.scanLine(y), tile.data() + y * kCell, kCell * 4);
        return;
    }
    image.fill(QColor::fromHsv(k * 360 / kPaletteEntries, look == 0 ? 160 : 255, look == 0 ? 200 : 120));
}

class LikeWindow : public QMainWindow {
public:
    LikeWindow()
    {
        setWindowTitle(QStringLiteral("Qt like floor"));
        QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
        file->addAction(QStringLiteral("Open ROM"), this, &LikeWindow::Open);
        file->addAction(QStringLiteral("Close ROM"));
        file->addAction(QStringLiteral("Save ROM"));
        file->addAction(QStringLiteral("Exit"), qApp, &QApplication::quit);
        menuBar()->addAction(QStringLiteral("About"));

        auto* client = new QWidget(this);
        setCentralWidget(client);
        QFont font = client->font();
        font.setPixelSize(11);
        font.setStretch(QFont::Condensed);
        client->setFont(font);

        m_view = new FloorBox(QSize(kViewWidth, kViewHeight), client);
        m_view->move(kViewAt[0], kViewAt[1]);
        m_view->setMouseTracking(true);
        m_view->onPress = [this](QMouseEvent*, QPoint) { m_dragged = false; };
        m_view->onMove = [this](QMouseEvent* event, QPoint at) { Moved(event, at); };
        m_view->onRelease = [this](QMouseEvent* event, QPoint at) { Released(event, at); };
        for (int k = 0; k < kPaletteEntries; ++k) {
            m_palette[At(k)] = new FloorBox(QSize(kCell, kCell), client);
            m_palette[At(k)]->move(kPaletteAt[0], kPaletteAt[1] + k * kPaletteStep);
            FillEntry(m_palette[At(k)]->Surface(), k, 0);
        }

        m_time = new QLabel(client);
        m_time->setGeometry(0, 456, 97, 17);
        m_time->hide();
        m_position = new QLabel(client);
        m_position->setGeometry(Place(kPositionLabel));
        (new QLabel(QStringLiteral("Selected:"), client))->setGeometry(Place(kSelectedLabel));
        auto* selected = new FloorBox(QSize(kCell, kCell), client);
        selected->move(kSelectedAt[0], kSelectedAt[1]);
        FillEntry(selected->Surface(), 0, 0);
        auto* symbols = new QCheckBox(QStringLiteral("Show Symbols"), client);
        symbols->setGeometry(Place(kShowSymbols));
        connect(symbols, &QCheckBox::toggled, this, [this](bool on) { SwitchLook(on ? 1 : 0); });
        m_levelText = new QLineEdit(client);
        m_levelText->setGeometry(Place(kLevelText));
        for (const auto& [caption, at] : {std::pair{"Load", kLoadButton}, std::pair{"Save", kSaveButton}}) {
            auto* button = new QPushButton(QString::fromLatin1(caption), client);
            button->setGeometry(Place(at));
            button->setAutoDefault(false);
            if (at == kLoadButton)
                connect(button, &QPushButton::clicked, this, &LikeWindow::Load);
        }

        auto* status = new QStatusBar(this);
        status->setSizeGripEnabled(false);
        status->setFixedHeight(kStatusHeight);
        setStatusBar(status);
        setFixedSize(kWindowSize, kWindowSize);
    }

private:
    void Open()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
        NameOnlyIconProvider icons;
        {
            QFileDialog dialog(this);
            dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
            dialog.setIconProvider(&icons);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setNameFilter(QStringLiteral("Nintendo Rom (*.[nN][eE][sS])"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                m_rom.setFileName(dialog.selectedFiles().constFirst());
        }
        QThreadPool::globalInstance()->waitForDone(100);
        QPixmapCache::clear();
        malloc_trim(0);
        if (!m_rom.fileName().isEmpty())
            m_rom.open(QIODevice::ReadOnly);
    }
    // The level's packed bytes, two codes each, into the grid.
    void Load()
    {
        const int level = m_levelText->text().toInt();
        if (!m_rom.isOpen() || !zunk::IsLevelNumber(level) || !m_rom.seek(zunk::LevelOffset(level)))
            return;
        const QByteArray packed = m_rom.read(zunk::kPackedLevelSize);
        for (int i = 0; i < kGridCells && i / 2 < packed.size(); ++i)
            m_codes[At(i)] = (i % 2 == 0 ? std::uint8_t(packed[i / 2]) >> 4 : packed[i / 2]) & 0x0F;
        DrawGrid();
        m_view->Show(QRect(0, 0, kViewWidth, kViewHeight));
    }
    // Every cell from the palette entry of its code, a row of 16 pixels at a time.
    void DrawGrid()
    {
        QImage& surface = m_view->Surface();
        const qsizetype stride = surface.bytesPerLine();
        uchar* const view = surface.bits();
        const double t0 = Seconds();
        double elapsed = 0.0;
        for (int i = 0; i < kGridCells; ++i) {
            const QImage& tile = m_palette[At(m_codes[At(i)])]->Surface();
            const qsizetype tileStride = tile.bytesPerLine();
            const uchar* from = tile.constBits();
            uchar* to = view + (i / kGridColumns * kCell) * stride + i % kGridColumns * kCell * 4;
            for (int row = 0; row < kCell; ++row, from += tileStride, to += stride)
                std::memcpy(to, from, kCell * 4);
            elapsed = Seconds() - t0;
        }
        m_time->setText(QString::number(elapsed, 'f', 10) + QStringLiteral(" secs"));
    }
    static double Seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void CopyTile(int t, QPoint at)
    {
        const int x = Snap(at.x());
        const int y = Snap(at.y());
        if (x + kCell > kViewWidth || y + kCell > kViewHeight)
            return;
        QImage& surface = m_view->Surface();
        const std::vector<std::uint32_t>& tile = m_tiles[At(t)];
        for (int row = 0; row < kCell; ++row)
            std::memcpy(surface.scanLine(y + row) + x * 4, tile.data() + row * kCell, kCell * 4);
        m_view->Show(QRect(x, y, kCell, kCell));
    }
    bool Shows(int t, QPoint at)
    {
        const int x = Snap(at.x());
        const int y = Snap(at.y());
        if (x + kCell > kViewWidth || y + kCell > kViewHeight)
            return false;
        const QImage& surface = m_view->Surface();
        for (int row = 0; row < kCell; ++row)
            if (std::memcmp(surface.constScanLine(y + row) + x * 4, m_tiles[At(t)].data() + row * kCell, kCell * 4)
                != 0)
                return false;
        return true;
    }
    void Moved(QMouseEvent* event, QPoint at)
    {
        if (event->buttons() & Qt::LeftButton) {
            m_dragged = true;
            CopyTile(0, at);
        }
        m_position->setText(
            QStringLiteral("X:%1 Y:%2\nX:%3 Y:%4").arg(Snap(at.x())).arg(Snap(at.y())).arg(at.x()).arg(at.y()));
    }
    void Released(QMouseEvent* event, QPoint at)
    {
        if (event->button() != Qt::LeftButton || m_dragged)
            return;
        // The other tile than the cell shows: after Load or a switch of look it may show either.
        m_toggle ^= 1;
        if (Shows(m_toggle, at))
            m_toggle ^= 1;
        CopyTile(m_toggle, at);
    }
    // The palette first, then the view, as the editor does: the view's repaint then puts the
    // palette's pending updates on the screen with it.
    void SwitchLook(int look)
    {
        for (int k = 0; k < kPaletteEntries; ++k) {
            FillEntry(m_palette[At(k)]->Surface(), k, look);
            m_palette[At(k)]->update();
        }
        DrawGrid();
        m_view->Show(QRect(0, 0, kViewWidth, kViewHeight));
    }

    FloorBox* m_view = nullptr;
    std::array<FloorBox*, kPaletteEntries> m_palette{};
    QLabel* m_position = nullptr;
    QLabel* m_time = nullptr;
    const std::array<std::vector<std::uint32_t>, 2> m_tiles = {Tile(0), Tile(1)};
    QLineEdit* m_levelText = nullptr;
    QFile m_rom;
    // A grid of codes with every code in it, the last cell's 2, until a level is loaded.
    std::array<int, kGridCells> m_codes = [] {
        std::array<int, kGridCells> codes{};
        for (int i = 0; i < kGridCells; ++i)
            codes[At(i)] = (i * 5 + i / kGridColumns) % kPaletteEntries;
        return codes;
    }();
    int m_toggle = 0;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    LikeWindow window;
    if (argc > 1) {
        int x = 0;
        int y = 0;
        std::sscanf(argv[1], "%d,%d", &x, &y);
        window.move(x, y);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.x() + (area.width() - kWindowSize) / 2, area.y() + (area.height() - kWindowSize) / 2);
    }
    window.show();
    return app.exec();
}

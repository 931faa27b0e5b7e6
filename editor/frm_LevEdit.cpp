#include "editor/frm_LevEdit.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>
#include <QtMath>

#include "about/frmAbout.h"
#include "editor/ControlStates.h"
#include "editor/DeviceFont.h"
#include "editor/FastLabel.h"
#include "editor/LevelView.h"
#include "editor/PictureBox.h"
#include "editor/TileCodes.h"
#include "editor/UserPrompts.h"
#include "editor/mdl_init.h"
#include "files/FsPath.h"
#include "input/CellGeometry.h"
#include "input/LevelNumber.h"
#include "input/PointerMath.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"
#include "level/mdl_func.h"
#include "level/mdl_init.h"
#include "platform/WindowFrame.h"
#include "resources/ResourcePaths.h"

namespace {

using zunk::kCellSize;
const QString kRangeMessage = QStringLiteral("Numeric value from 1 to 112");

// The image lists hold a look's pictures in the order of the shared tile look table.
QStringList LookImagePaths(zunk::TileLook look)
{
    QStringList paths;
    for (const char* path : zunk::LookImages(look))
        paths << QString::fromLatin1(path);
    return paths;
}

// Shrinks a check box's font from `largest` pixels until its caption fits beside the box: faces
// differ between machines, and a clipped caption would read "Show Symbo". Measured as it is drawn,
// in the font at the screen's size (ScaledTextStyle): at 125 % a 10-pixel caption is drawn at 13.
void FitCheckBoxCaption(QCheckBox& box, int largest)
{
    const QStyle* style = box.style();
    const int room = box.width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box)
                     - style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box);
    const qreal ratio = box.devicePixelRatioF();
    QFont font = box.font();
    for (int size = largest; size > 7; --size) {
        font.setPixelSize(size);
        const QFont drawn = ratio == 1 ? font : DeviceFont(font, ratio, box.logicalDpiY());
        if (QFontMetrics(drawn).horizontalAdvance(box.text()) <= qFloor(room * ratio))
            break;
    }
    box.setFont(font);
}

// The render time as the time label shows it, with a point in every locale.
QString TimeText(double elapsed)
{
    char text[zunk::kFixedTextRoom + 5];
    char* end = zunk::WriteFixedText(text, elapsed, 10);
    std::memcpy(end, " secs", 5);
    return QString::fromLatin1(text, end + 5 - text);
}

double MonotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

frm_LevEdit::frm_LevEdit(UserPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), lstTileset(LookImagePaths(zunk::TileLook::Plain)),
      lstSymbols(LookImagePaths(zunk::TileLook::Symbols)), m_prompts(prompts), m_clock(&MonotonicSeconds),
      m_endProcess([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("frm_LevEdit"));
    // The version is project()'s in the top CMakeLists.txt, as zunk-cli --version's.
    setWindowTitle(QStringLiteral("ZUNK v" ZUNK_VERSION "\u00DF by Varnik"));
    setWindowIcon(QIcon(QString::fromLatin1(zunk::kWindowIcon)));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
#if defined(_WIN32)
    // A fixed single border, as the window cannot be resized: Windows would otherwise give it a
    // sizing frame (and the window manager under Wine a resize handle).
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
#endif
    CreateMenus();
    CreateControls();
    BindCurLevel(&CurLevel);

    // Start-up, in its order.
    FitToFrame();
    pic_level->setFixedSize(LevelView::kWidth + 2 * PictureBox::kBorder, LevelView::kHeight + 2 * PictureBox::kBorder);
    InitLevelOffsets();
    CurLevel = 0;
    m_iBitmapChoisie = 0;
    CreatePalette();
    ApplyControlState(zunk::StateChange::StartUp);
    LoadTileSet();
    pic_selected->SetPicture(pic_tileset[0]->Surface());
    InitTileToolTips(*this);
    SetTabOrder();
}

frm_LevEdit::~frm_LevEdit()
{
    BindCurLevel(nullptr);
    delete m_about.data();
}

void frm_LevEdit::CreateMenus()
{
    mnu_File = menuBar()->addMenu(QStringLiteral("File"));
    mnu_File_Open = mnu_File->addAction(QStringLiteral("Open ROM"));
    mnu_File_Close = mnu_File->addAction(QStringLiteral("Close ROM"));
    mnu_File_Save = mnu_File->addAction(QStringLiteral("Save ROM"));
    mnu_File_Exit = mnu_File->addAction(QStringLiteral("Exit"));
    mnu_About = menuBar()->addAction(QStringLiteral("About"));
    // Every control carries its designed name, so tests and tools find it with findChild.
    mnu_File->setObjectName(QStringLiteral("mnu_File"));
    mnu_File_Open->setObjectName(QStringLiteral("mnu_File_Open"));
    mnu_File_Close->setObjectName(QStringLiteral("mnu_File_Close"));
    mnu_File_Save->setObjectName(QStringLiteral("mnu_File_Save"));
    mnu_File_Exit->setObjectName(QStringLiteral("mnu_File_Exit"));
    mnu_About->setObjectName(QStringLiteral("mnu_About"));
    connect(mnu_File_Open, &QAction::triggered, this, &frm_LevEdit::mnu_File_Open_Click);
    connect(mnu_File_Close, &QAction::triggered, this, &frm_LevEdit::mnu_File_Close_Click);
    connect(mnu_File_Save, &QAction::triggered, this, &frm_LevEdit::mnu_File_Save_Click);
    connect(mnu_File_Exit, &QAction::triggered, this, &frm_LevEdit::mnu_File_Exit_Click);
    connect(mnu_About, &QAction::triggered, this, &frm_LevEdit::mnu_About_Click);
}

void frm_LevEdit::CreateControls()
{
    auto* client = new QWidget(this);
    setCentralWidget(client);
    // The layout is measured in pixels for a small dialog font; a narrower face keeps the captions whole.
    QFont font = client->font();
    font.setPixelSize(11);
    font.setStretch(QFont::Condensed);
    client->setFont(font);

    pic_level = new LevelView(client);
    pic_level->setObjectName(QStringLiteral("pic_level"));
    pic_level->move(8, 8);
    connect(pic_level, &LevelView::MouseMoved, this, &frm_LevEdit::pic_level_MouseMove);
    connect(pic_level, &PictureBox::Clicked, this, &frm_LevEdit::pic_level_Click);

    pic_tileset[0] = new PictureBox(0, QSize(kCellSize, kCellSize), client);
    pic_tileset[0]->setObjectName(QStringLiteral("pic_tileset(0)"));
    pic_tileset[0]->move(464, 8);
    connect(pic_tileset[0], &PictureBox::Clicked, this, &frm_LevEdit::pic_tileset_Click);

    lbl_pos = new FastLabel(client);
    lbl_pos->setObjectName(QStringLiteral("lbl_pos"));
    lbl_pos->setGeometry(8, 400, 65, 25);
    // Its two lines stand whole in its 25 pixels at every scale, whatever the face's line spacing.
    lbl_pos->setFittedLines(2, QStringLiteral("X:-+0123456789.E Y"));

    Label1 = new QLabel(QStringLiteral("Selected:"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(88, 400, 49, 17);

    pic_selected = new PictureBox(0, QSize(kCellSize, kCellSize), client);
    pic_selected->setObjectName(QStringLiteral("pic_selected"));
    pic_selected->move(144, 400);

    chk_showsymbols = new QCheckBox(QStringLiteral("Show Symbols"), client);
    chk_showsymbols->setObjectName(QStringLiteral("chk_showsymbols"));
    chk_showsymbols->setGeometry(184, 400, 73, 25);
    FitCheckBoxCaption(*chk_showsymbols, 10);
    // toggled comes with the new value, before the box repaints and flushes itself; clicked comes
    // only after that flush, so the level would reach the screen a frame late. The program never
    // sets the box itself, so both come from the same clicks and keys.
    connect(chk_showsymbols, &QCheckBox::toggled, this, &frm_LevEdit::chk_showsymbols_Click);

    txt_curLevel = new QLineEdit(client);
    txt_curLevel->setObjectName(QStringLiteral("txt_curLevel"));
    txt_curLevel->setGeometry(264, 400, 57, 25);
    txt_curLevel->setMaxLength(std::numeric_limits<int>::max());

    cmd_load = new QPushButton(QStringLiteral("Load"), client);
    cmd_load->setObjectName(QStringLiteral("cmd_load"));
    cmd_load->setGeometry(328, 400, 57, 25);
    connect(cmd_load, &QPushButton::clicked, this, &frm_LevEdit::cmd_load_Click);

    cmd_save = new QPushButton(QStringLiteral("Save"), client);
    cmd_save->setObjectName(QStringLiteral("cmd_save"));
    cmd_save->setGeometry(392, 400, 57, 25);
    connect(cmd_save, &QPushButton::clicked, this, &frm_LevEdit::cmd_save_Click);

    // No default or cancel button: Enter and Escape in the text box start nothing.
    cmd_load->setAutoDefault(false);
    cmd_save->setAutoDefault(false);

    lblTime = new FastLabel(client);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setGeometry(0, 456, 97, 17);
    // Designed to lie below what the window shows; where the frame is thinner than the designer's
    // (or absent) the client area reaches down to it, so keep it hidden. Affiche still writes it.
    lblTime->hide();

    stsBar = new QStatusBar(this);
    stsBar->setObjectName(QStringLiteral("stsBar"));
    stsBar->setSizeGripEnabled(false);
    stsBar->setFixedHeight(17);
    setStatusBar(stsBar);
}

void frm_LevEdit::CreatePalette()
{
    for (int k = 1; k < zunk::kTileCodeCount; ++k) {
        auto* entry = new PictureBox(k, QSize(kCellSize, kCellSize), pic_tileset[0]->parentWidget());
        entry->setObjectName(QStringLiteral("pic_tileset(%1)").arg(k));
        entry->hide();
        entry->move(pic_tileset[0]->x(), pic_tileset[static_cast<std::size_t>(k - 1)]->y() + entry->height());
        connect(entry, &PictureBox::Clicked, this, &frm_LevEdit::pic_tileset_Click);
        pic_tileset[static_cast<std::size_t>(k)] = entry;
        entry->show();
    }
}

void frm_LevEdit::SetTabOrder()
{
    QWidget* order[] = {txt_curLevel, cmd_load, pic_tileset[0], pic_selected, cmd_save, pic_level, chk_showsymbols};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget* previous = chk_showsymbols;
    for (int k = 1; k < zunk::kTileCodeCount; ++k) {
        setTabOrder(previous, pic_tileset[static_cast<std::size_t>(k)]);
        previous = pic_tileset[static_cast<std::size_t>(k)];
    }
}

void frm_LevEdit::LoadTileSet()
{
    for (int k = 0; k < zunk::kTileCodeCount; ++k)
        pic_tileset[static_cast<std::size_t>(k)]->SetPicture(
            lstTileset.ListImage(zunk::TileImageIndex(k, zunk::TileLook::Plain)));
}

void frm_LevEdit::LoadTileSetSymbol()
{
    for (int k = 0; k < zunk::kTileCodeCount; ++k)
        pic_tileset[static_cast<std::size_t>(k)]->SetPicture(
            lstSymbols.ListImage(zunk::TileImageIndex(k, zunk::TileLook::Symbols)));
}

void frm_LevEdit::Affiche()
{
    const double t0 = m_clock();
    std::int16_t x = 0;
    std::int16_t y = 0;
    const bool direct = pic_level->PrepareCodes(pic_tileset);
    for (int i = 0; i < zunk::kCellCount; ++i) {
        const int code = LevelTiles[static_cast<std::size_t>(i)];
        if (direct)
            pic_level->CopyCode(code, x, y);
        else
            pic_level->CopyCell(*pic_tileset[static_cast<std::size_t>(code)], x, y);
        if ((i + 1) % zunk::kColumns == 0) {
            x = 0;
            y = static_cast<std::int16_t>(y + kCellSize);
        } else {
            x = static_cast<std::int16_t>(x + kCellSize);
        }
        // The readings stay in full precision so a monotonic clock keeps its resolution; the
        // elapsed time itself is single precision.
        const float elapsed = static_cast<float>(m_clock() - t0);
        // The label is set 672 times a redraw; its text is made only when it is read.
        lblTime->setTextLater(&TimeText, static_cast<double>(elapsed));
    }
    pic_level->InvalidateAll();
    pic_level->Show();
}

void frm_LevEdit::ClosingRom()
{
    if (m_bRomOpen && m_prompts.AskYesNo(this, QStringLiteral("ZUNK, Save ?"), QStringLiteral("Save Before Closing ?")))
        SaveWithReport();
    CloseRomFile();
    m_bRomOpen = false;
    ApplyControlState(zunk::StateChange::RomClosed);
}

void frm_LevEdit::ApplyControlState(zunk::StateChange change)
{
    for (const zunk::ControlSetting& setting : zunk::ControlSettings(change)) {
        switch (setting.control) {
        case zunk::Control::FileOpen:
            mnu_File_Open->setEnabled(setting.enabled);
            break;
        case zunk::Control::FileClose:
            mnu_File_Close->setEnabled(setting.enabled);
            break;
        case zunk::Control::FileSave:
            mnu_File_Save->setEnabled(setting.enabled);
            break;
        case zunk::Control::LevelView:
            pic_level->setEnabled(setting.enabled);
            break;
        case zunk::Control::Load:
            cmd_load->setEnabled(setting.enabled);
            break;
        case zunk::Control::Save:
            cmd_save->setEnabled(setting.enabled);
            break;
        case zunk::Control::LevelText:
            txt_curLevel->setEnabled(setting.enabled);
            break;
        case zunk::Control::ShowSymbols:
            chk_showsymbols->setEnabled(setting.enabled);
            break;
        }
    }
}

void frm_LevEdit::mnu_File_Open_Click()
{
    const auto chosen = m_prompts.ChooseOpenFile(this, QStringLiteral("Nintendo Rom (*.nes)"),
                                                 QStringLiteral("*.[nN][eE][sS]"), m_sDlgFileName);
    if (!chosen)
        return;
    m_sDlgFileName = *chosen;
    if (!OpenRomFile(zunk::FsPath(*chosen)))
        return;
    m_bRomOpen = true;
    ApplyControlState(zunk::StateChange::RomOpened);
}

void frm_LevEdit::mnu_File_Close_Click()
{
    ClosingRom();
}

void frm_LevEdit::mnu_File_Save_Click()
{
    SaveWithReport();
}

void frm_LevEdit::mnu_File_Exit_Click()
{
    // See closeEvent for how the program ends.
    m_bEnding = true;
    ClosingRom();
    m_endProcess();
}

void frm_LevEdit::mnu_About_Click()
{
    if (!m_about)
        m_about = new frmAbout();
    // A dialog minimised under a manager that allows it has no taskbar entry to come back
    // from: About brings it back, shown normal, on top and with the focus.
    if (m_about->isMinimized())
        m_about->showNormal();
    else
        m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

QWidget* frm_LevEdit::AboutDialog() const
{
    return m_about.data();
}

void frm_LevEdit::cmd_load_Click()
{
    const auto level = zunk::LevelFromText(txt_curLevel->text().toStdString());
    if (!level) {
        m_prompts.ShowMessage(this, QString(), kRangeMessage);
        return;
    }
    ApplyControlState(zunk::StateChange::LevelLoading);
    CurLevel = *level;
    const auto loaded = LoadLevel();
    if (!loaded.ok())
        ReportFailure(QStringLiteral("Level %1 could not be read from the ROM file.").arg(CurLevel), loaded);
    Affiche();
    ApplyControlState(zunk::StateChange::LevelShown);
    if (loaded.ok())
        ReportShortFile();
}

void frm_LevEdit::ReportShortFile()
{
    std::uint64_t length = 0;
    if (!zunk::ProcessRomFile().Length(length).ok())
        return;
    const auto last =
        static_cast<std::uint64_t>(LevelOffsets[static_cast<std::size_t>(CurLevel)]) + zunk::kPackedLevelSize - 1;
    if (last < length)
        return;
    // The bytes past the end read as 0; say so now rather than only when a save fails.
    m_prompts.ShowMessage(this, QString(),
                          QStringLiteral("The ROM file is too short: it has %1 bytes, and level %2 needs bytes up to "
                                         "offset %3. Its missing cells are shown as code 0, and it cannot be saved "
                                         "into this file.")
                              .arg(length)
                              .arg(CurLevel)
                              .arg(last));
}

void frm_LevEdit::cmd_save_Click()
{
    SaveWithReport();
}

void frm_LevEdit::chk_showsymbols_Click()
{
    if (chk_showsymbols->isChecked())
        LoadTileSetSymbol();
    else
        LoadTileSet();
    Affiche();
}

void frm_LevEdit::pic_tileset_Click(int index)
{
    const PictureBox& entry = *pic_tileset[static_cast<std::size_t>(index)];
    m_iBitmapChoisie = static_cast<std::int16_t>(index);
    pic_selected->SetPicture(entry.Surface());
    pic_selected->setToolTip(entry.toolTip());
    pic_selected->repaint();
}

void frm_LevEdit::pic_level_MouseMove(int button, int /*shift*/, float x, float y)
{
    m_sngMouseX = x;
    m_sngMouseY = y;
    if (button == 1)
        PaintCellAtStoredPosition();
    // Written in place: every pointer move sets it.
    char text[96];
    char* p = text;
    const auto put = [&p](std::string_view part) { p = std::copy(part.begin(), part.end(), p); };
    put("X:");
    p = zunk::WriteSingleText(p, m_sngCellX);
    put(" Y:");
    p = zunk::WriteSingleText(p, m_sngCellY);
    put("\r\nX:");
    p = zunk::WriteSingleText(p, x);
    put(" Y:");
    p = zunk::WriteSingleText(p, y);
    lbl_pos->setText(QString::fromLatin1(text, p - text));
}

void frm_LevEdit::pic_level_Click()
{
    PaintCellAtStoredPosition();
}

void frm_LevEdit::PaintCellAtStoredPosition()
{
    m_sngCellX = zunk::SnapToCell(m_sngMouseX);
    m_sngCellY = zunk::SnapToCell(m_sngMouseY);
    pic_level->CopyCell(*pic_tileset[static_cast<std::size_t>(m_iBitmapChoisie)], zunk::ToPixel(m_sngCellX),
                        zunk::ToPixel(m_sngCellY));
    pic_level->Show();
    // Only cells of the grid are stored: a column past either edge would land in the next row.
    if (const auto index = zunk::CellIndexOf(m_sngCellX, m_sngCellY))
        LevelTiles[static_cast<std::size_t>(*index)] = m_iBitmapChoisie;
}

void frm_LevEdit::SaveWithReport()
{
    const auto saved = SaveLevel();
    if (!saved.ok())
        ReportFailure(QStringLiteral("Level %1 could not be saved into the ROM file.").arg(CurLevel), saved);
}

void frm_LevEdit::ReportFailure(const QString& what, const zunk::Status& status)
{
    m_prompts.ShowMessage(this, QString(), what + QStringLiteral("\n\n") + QString::fromStdString(status.reason()));
}

// How the program ends. The toolkit does not end it when its last window closes (main() turns
// quitOnLastWindowClosed off); this window decides, through m_endProcess:
// - File / Exit runs ClosingRom, then ends at once; an open About dialog goes with the process.
//   m_bEnding keeps the close that the ending brings from running ClosingRom a second time.
// - Closing this window (its close button, the system menu) runs ClosingRom and cannot be
//   refused; the program then ends, or, while an About dialog is open, when that dialog is
//   destroyed (it deletes itself on close), so the process is never left without a window.
void frm_LevEdit::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_bEnding)
        return;
    m_bEnding = true;
    ClosingRom();
    if (m_about)
        connect(m_about, &QObject::destroyed, this, [this] { m_endProcess(); });
    else
        m_endProcess();
}

bool frm_LevEdit::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WinIdChange:
        FitToFrame();
        break;
    default:
        break;
    }
    return handled;
}

void frm_LevEdit::FitToFrame()
{
    // A window manager adds its frame only once it has taken the window, so fit again whenever
    // the frame changes: the outer size stays 500 x 500 and the window stays centred.
    // Re-entered: the resize and move below send Resize and Move events, which call this again
    // from event(). That stops at once, because the frame is the one just fitted to; only a
    // new frame from the window manager fits again.
    const QMargins margins = zunk::SystemFrameMargins(windowHandle());
    if (margins == m_fittedMargins)
        return;
    m_fittedMargins = margins;
    setFixedSize(kOuterSize - margins.left() - margins.right(), kOuterSize - margins.top() - margins.bottom());
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (display) {
        const QRect area = display->availableGeometry();
        move(area.x() + (area.width() - kOuterSize) / 2, area.y() + (area.height() - kOuterSize) / 2);
    }
}

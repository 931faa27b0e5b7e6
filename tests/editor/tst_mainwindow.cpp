/*
 * Drives the editor's main window as a user would and checks its controls, prompts, ROM file and
 * shutdown. Before each test init builds a fresh EditorWindow and writes a ROM, whose bytes stay
 * in m_rom as the reference for what a save changed. Prompts are answered from queues filled
 * beforehand, and the fixture's log puts questions, file operations and the program's end in one
 * sequence. LevelTiles and the process ROM file are global, so they outlive a Close ROM and carry
 * over to the next open. The last two tests put QtUserPrompts in place of the script and operate
 * real dialogs through WhenModal.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "EditorWindow.h"
#include "FaultyRomFile.h"
#include "RomFixture.h"
#include "ScriptedPrompts.h"
#include "editor/FastLabel.h"
#include "editor/LevelView.h"
#include "editor/PictureBox.h"
#include "editor/QtUserPrompts.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/RomFileHandle.h"
#include "level/mdl_Const.h"

using zunk::test::EditorWindow;
using zunk::test::RomFaults;
using zunk::test::RomFixture;
using zunk::test::ScopedFaultyOpener;
using zunk::test::ScriptedPrompts;

namespace {

const QString kRangeMessage = QStringLiteral("Numeric value from 1 to 112");
const QString kSaveQuestion = QStringLiteral("Save Before Closing ?");
const QString kSaveTitle = QStringLiteral("ZUNK, Save ?");

using Tiles = std::array<std::int16_t, zunk::kCellCount>;

// The grid a level of a ROM image unpacks to: the upper nibble first.
Tiles TilesOf(const QByteArray& rom, int level)
{
    Tiles tiles{};
    for (int j = 0; j < zunk::kPackedLevelSize; ++j) {
        // Made unsigned before the shift, because a negative char would drag its sign bits into
        // the code. A first byte of 0xA3 gives code 10 in cell 0 and code 3 in cell 1.
        const auto b = static_cast<std::uint8_t>(rom.at(zunk::test::OffsetOf(level) + j));
        tiles[static_cast<std::size_t>(2 * j)] = static_cast<std::int16_t>(b >> 4);
        tiles[static_cast<std::size_t>(2 * j + 1)] = static_cast<std::int16_t>(b & 0x0F);
    }
    return tiles;
}

// The file's bytes of one level.
QByteArray LevelBytesOf(const QByteArray& rom, int level)
{
    return rom.mid(zunk::test::OffsetOf(level), zunk::kPackedLevelSize);
}

// The grid packed as the store writes it.
QByteArray Packed(const Tiles& tiles)
{
    QByteArray bytes(zunk::kPackedLevelSize, '\0');
    // The reverse of TilesOf: codes 10 and 3 in cells 0 and 1 become (10 << 4) | 3 = 0xA3. Codes
    // must lie from 0 to 15, or the second one would spill into the upper nibble.
    for (int j = 0; j < zunk::kPackedLevelSize; ++j)
        bytes[j] = static_cast<char>((tiles.at(std::size_t(2 * j)) << 4) | tiles.at(std::size_t(2 * j + 1)));
    return bytes;
}

// Runs `look` on the modal dialog of type T as soon as it is up; `look` must close it.
template <typename T>
void WhenModal(std::function<void(T*)> look)
{
    // Must be called before the call that opens the dialog, since that call blocks: the timer
    // fires inside the dialog's own event loop. The timer keeps its own copy of `look`, but
    // whatever `look` captured by reference has to live until the dialog is closed.
    QTimer::singleShot(0, [look] {
        T* dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            // A modal widget of another type casts to null and the wait goes on, up to the 5
            // seconds qWaitFor allows by default.
            dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        if (dialog)
            look(dialog);
    });
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after each data row. A slot ending in _data supplies the rows for the slot named without it. The
// helpers sit in the plain private section so that they are not run as tests.
class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowProperties();
    void startUp();
    void menus();
    void controlsCarryTheirNames();
    void layout_data();
    void layout();
    void captionsFit();
    void focusOrder_data();
    void focusOrder();
    void enterAndEscapeStartNothing();
    void controlStates_data();
    void controlStates();
    void loadEnablesInItsOrder();
    void disabledControlsTakeNothing_data();
    void disabledControlsTakeNothing();
    void fileDialogFilter();
    void lastNameOfferedAgain();
    void failedOpenIsSilent_data();
    void failedOpenIsSilent();
    void levelText_data();
    void levelText();
    void saveBeforeAnyLoadWritesNothing();
    void saveAfterReopen_data();
    void saveAfterReopen();
    void saveWritesThePaintedLevel();
    void exitWithRom_data();
    void exitWithRom();
    void exitAndCloseWithoutRom();
    void exitEndsTheEventLoop();
    void closeWindow_data();
    void closeWindow();
    void closeRomKeepsTheView();
    void secondLoadDiscardsPainting();
    void aboutShowsOneDialog();
    void aboutRestoresAMinimisedDialog();
    void closingWithAboutOpen();
    void failedSave_data();
    void failedSave();
    void failedLoad();
    void levelPastTheEnd_data();
    void levelPastTheEnd();

    void realFileDialog();
    void realMessages();

private:
    void OpenRom(const QString& path);
    void Load(const QString& text);
    void Paint(int column, int row, int code);
    QString States() const;
    QString NameOf(const QWidget* widget) const;
    QWidget* Control(const QString& name) const;
    QByteArray RomNow() const { return RomFixture::Read(m_romPath); }
    // Returned by value, so a grid taken before a step can be compared with the one after it.
    static Tiles Grid() { return LevelTiles; }
    // What the level view holds at a cell, and the 16 x 16 image of a code on the palette.
    QImage ShownCell(int cell) const
    {
        // Cells are numbered row by row: cell 30 is column 2, row 1, and its image starts at (32,
        // 16).
        return m_w->pic_level->Surface().copy(16 * (cell % 28), 16 * (cell / 28), 16, 16);
    }
    QImage TileImage(int code) const { return m_w->pic_tileset.at(std::size_t(code))->Surface().copy(0, 0, 16, 16); }

    // Owns the window and the ROM fixture. m_w and m_roms point into it and hold only between init
    // and cleanup.
    std::unique_ptr<EditorWindow> m_e;
    frm_LevEdit* m_w = nullptr; // the fixture's window
    RomFixture* m_roms = nullptr;
    // The ROM that init writes; m_rom holds its bytes as they were then and is not updated after a
    // save.
    QString m_romPath;
    QByteArray m_rom;
};

void tst_MainWindow::initTestCase()
{
    // As the program names itself: the title message boxes fall back to.
    QApplication::setApplicationName(QStringLiteral("ZUNK"));
}

// Runs before each data row. Two tests also call it themselves, right after cleanup, to start over
// with a new window and an untouched ROM.
void tst_MainWindow::init()
{
    m_e = std::make_unique<EditorWindow>();
    m_w = &m_e->w;
    m_roms = &m_e->fixture;
    // If this fails, Qt Test skips the test itself, so no test runs without its ROM.
    QVERIFY(m_roms->IsValid());
    m_romPath = m_roms->WriteRom(QStringLiteral("game.nes"));
    m_rom = RomNow();
}

void tst_MainWindow::cleanup()
{
    // The borrowed pointers go first, so that none is left pointing into the fixture once it is
    // destroyed.
    m_w = nullptr;
    m_roms = nullptr;
    m_e.reset();
}

// Goes through the file dialog of the script, as the "open dialog" entry in the log shows. It
// checks nothing itself, so tests can also hand it a path that will not open.
void tst_MainWindow::OpenRom(const QString& path)
{
    m_e->OpenRom(path);
}

// Takes any text, not just a level number; levelText passes it blanks and letters to provoke the
// range message.
void tst_MainWindow::Load(const QString& text)
{
    m_e->Load(text);
}

// Column and row count from 0, and the cell changed is row * 28 + column: Paint(2, 1, code) sets
// cell 30. On a disabled view it changes nothing.
void tst_MainWindow::Paint(int column, int row, int code)
{
    m_e->Paint(column, row, code);
}

// Enabled (1) or disabled (0): Open ROM, Close ROM, Save ROM, Load, Save, level text, Show Symbols, level view.
QString tst_MainWindow::States() const
{
    const bool on[] = {m_w->mnu_File_Open->isEnabled(),   m_w->mnu_File_Close->isEnabled(),
                       m_w->mnu_File_Save->isEnabled(),   m_w->cmd_load->isEnabled(),
                       m_w->cmd_save->isEnabled(),        m_w->txt_curLevel->isEnabled(),
                       m_w->chk_showsymbols->isEnabled(), m_w->pic_level->isEnabled()};
    QString s;
    // One string lets a test compare all eight controls at once. After start-up it is "10000000",
    // with a ROM open "01110100", and with a level loaded "01111111".
    for (bool b : on)
        s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QString tst_MainWindow::NameOf(const QWidget* widget) const
{
    // With nothing focused a failed comparison prints this text instead of following a null
    // pointer.
    if (!widget)
        return QStringLiteral("(none)");
    // An unnamed widget goes by its class name, so an unexpected stop in the tab order can still
    // be recognised in the failure message.
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

QWidget* tst_MainWindow::Control(const QString& name) const
{
    // Searches all descendants, not just direct children, and gives null for an unknown name;
    // callers check the result before using it.
    return m_w->findChild<QWidget*>(name);
}

// Every control carries its designed name, so that a name finds it and it names itself.
void tst_MainWindow::controlsCarryTheirNames()
{
    // Widgets and menu actions have only QObject as a common base, hence the pointer type.
    std::vector<std::pair<QString, const QObject*>> controls = {
        {QStringLiteral("frm_LevEdit"), m_w},
        {QStringLiteral("pic_level"), m_w->pic_level},
        {QStringLiteral("lbl_pos"), m_w->lbl_pos},
        {QStringLiteral("Label1"), m_w->Label1},
        {QStringLiteral("pic_selected"), m_w->pic_selected},
        {QStringLiteral("chk_showsymbols"), m_w->chk_showsymbols},
        {QStringLiteral("txt_curLevel"), m_w->txt_curLevel},
        {QStringLiteral("cmd_load"), m_w->cmd_load},
        {QStringLiteral("cmd_save"), m_w->cmd_save},
        {QStringLiteral("lblTime"), m_w->lblTime},
        {QStringLiteral("stsBar"), m_w->stsBar},
        {QStringLiteral("mnu_File"), m_w->mnu_File},
        {QStringLiteral("mnu_File_Open"), m_w->mnu_File_Open},
        {QStringLiteral("mnu_File_Close"), m_w->mnu_File_Close},
        {QStringLiteral("mnu_File_Save"), m_w->mnu_File_Save},
        {QStringLiteral("mnu_File_Exit"), m_w->mnu_File_Exit},
        {QStringLiteral("mnu_About"), m_w->mnu_About},
    };
    // The palette entries are named by index, from pic_tileset(0) on, and the layout and focus
    // tests look them up or filter them by that pattern.
    for (std::size_t k = 0; k < m_w->pic_tileset.size(); ++k)
        controls.emplace_back(QStringLiteral("pic_tileset(%1)").arg(k), m_w->pic_tileset[k]);
    for (const auto& [name, control] : controls) {
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->objectName(), name);
        // The window is left out because findChildren searches below an object and does not return
        // the object itself.
        if (control != m_w) {
            const QList<QObject*> found = m_w->findChildren<QObject*>(name);
            // The name must be unique: with two objects of one name, findChild would return
            // whichever it meets first.
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.constFirst(), control);
        }
    }
}

void tst_MainWindow::windowProperties()
{
    QCOMPARE(m_w->windowTitle(), QStringLiteral("ZUNK v0.601\u00DF by Varnik"));
    // The sharp s counts as one character. If its two UTF-8 bytes were read as Latin-1, the title
    // would have 23.
    QCOMPARE(m_w->windowTitle().size(), 22);
    QVERIFY(!m_w->windowIcon().isNull());
    // An icon can be non-null although its image never loaded, so a pixmap is actually produced
    // from it as well.
    QVERIFY(!m_w->windowIcon().pixmap(32, 32).isNull());

    const Qt::WindowFlags flags = m_w->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));

    // The outer size, frame included, is 500 x 500 (the offscreen platform reports a 2-pixel
    // frame; with none the window itself is 500 x 500), and it cannot be resized.
    const QMargins frame = m_w->windowHandle()->frameMargins();
    // With a 2-pixel frame on every side the inner size is 500 - 2 - 2 = 496 each way.
    const QSize inner(500 - frame.left() - frame.right(), 500 - frame.top() - frame.bottom());
    QCOMPARE(m_w->frameGeometry().size(), QSize(500, 500));
    QCOMPARE(m_w->size(), inner);
    QCOMPARE(m_w->minimumSize(), inner);
    QCOMPARE(m_w->maximumSize(), inner);
    // Minimum and maximum size are equal, so the request for 640 x 480 is clamped back to the
    // inner size.
    m_w->resize(640, 480);
    QCOMPARE(m_w->size(), inner);

    const QRect area = m_w->screen()->availableGeometry();
    // center() rounds to whole pixels for both rectangles, which can put them one pixel apart even
    // when the window is centred.
    const QPoint offCentre = m_w->frameGeometry().center() - area.center();
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("off centre by %1, %2").arg(offCentre.x()).arg(offCentre.y())));
}

void tst_MainWindow::startUp()
{
    // The table is indexed by level number, 1 to 112, not from 0. Level 1 begins at byte 16 of the
    // file.
    QCOMPARE(LevelOffsets[1], 16);
    QCOMPARE(LevelOffsets[112], zunk::LevelOffset(112));
    QCOMPARE(m_w->CurLevel, std::int16_t(0));
    QCOMPARE(m_w->m_iBitmapChoisie, std::int16_t(0));
    QVERIFY(!zunk::ProcessRomFile().IsOpen());
    // The palette in the plain look, its tooltips, and the selection showing entry 0.
    for (std::size_t k = 0; k < m_w->pic_tileset.size(); ++k) {
        QVERIFY(!m_w->pic_tileset[k]->toolTip().isEmpty());
        // In the plain look entries 0, 7 and 8 share list image 1 and the other entries share
        // image 2. The list counts from 1.
        QCOMPARE(m_w->pic_tileset[k]->Surface(), m_w->lstTileset.ListImage(k == 0 || k == 7 || k == 8 ? 1 : 2));
    }
    QCOMPARE(m_w->pic_selected->Surface(), m_w->pic_tileset[0]->Surface());
    // Building the window asks nothing and touches no file.
    QCOMPARE(m_e->log, QStringList());
}

void tst_MainWindow::menus()
{
    // Comparing the whole list of actions also fails on an extra or a reordered entry, which
    // looking up single names would miss.
    const QList<QAction*> bar = m_w->menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->text(), QStringLiteral("File"));
    QCOMPARE(bar[0]->menu(), m_w->mnu_File);
    // About is a command on the bar itself, not a menu.
    QCOMPARE(bar[1], m_w->mnu_About);
    QCOMPARE(bar[1]->text(), QStringLiteral("About"));
    QVERIFY(!bar[1]->menu());

    const QList<QAction*> entries = m_w->mnu_File->actions();
    QStringList texts;
    for (const QAction* a : entries)
        texts << a->text();
    QCOMPARE(texts, (QStringList{"Open ROM", "Close ROM", "Save ROM", "Exit"}));
    QCOMPARE(entries[0], m_w->mnu_File_Open);
    QCOMPARE(entries[1], m_w->mnu_File_Close);
    QCOMPARE(entries[2], m_w->mnu_File_Save);
    QCOMPARE(entries[3], m_w->mnu_File_Exit);

    // Menu entries and bar commands are held to the same rules: no separators, no shortcuts and no
    // Alt letters.
    for (const QAction* a : entries + bar) {
        QVERIFY2(!a->isSeparator(), qPrintable(a->text()));
        QVERIFY2(a->shortcut().isEmpty() && a->shortcuts().isEmpty(), qPrintable(a->text()));
        QVERIFY2(QKeySequence::mnemonic(a->text()).isEmpty(), qPrintable(a->text()));
        // Also catches a doubled ampersand, which shows a literal one and gives no mnemonic, so
        // the check above would let it pass.
        QVERIFY2(!a->text().contains(QLatin1Char('&')), qPrintable(a->text()));
    }
}

void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry"); // outer, from the top-left of the area below the menu bar

    // The sizes include the border: 448 + 2 * 2 = 452 and 384 + 2 * 2 = 388. A palette box is 16 +
    // 2 * 2 = 20 each way.
    QTest::newRow("pic_level") << "pic_level" << QRect(8, 8, 452, 388);
    QTest::newRow("pic_tileset(0)") << "pic_tileset(0)" << QRect(464, 8, 20, 20);
    QTest::newRow("lbl_pos") << "lbl_pos" << QRect(8, 400, 65, 25);
    QTest::newRow("Label1") << "Label1" << QRect(88, 400, 49, 17);
    QTest::newRow("pic_selected") << "pic_selected" << QRect(144, 400, 20, 20);
    QTest::newRow("chk_showsymbols") << "chk_showsymbols" << QRect(184, 400, 73, 25);
    QTest::newRow("txt_curLevel") << "txt_curLevel" << QRect(264, 400, 57, 25);
    QTest::newRow("cmd_load") << "cmd_load" << QRect(328, 400, 57, 25);
    QTest::newRow("cmd_save") << "cmd_save" << QRect(392, 400, 57, 25);
    QTest::newRow("lblTime") << "lblTime" << QRect(0, 456, 97, 17);
}

void tst_MainWindow::layout()
{
    QFETCH(QString, control);
    QFETCH(QRect, geometry);

    // The client area begins right under the menu bar, at the window's left edge.
    QWidget* client = m_w->centralWidget();
    // bottom() is the last pixel row inside the menu bar, so the client area starts one row
    // further down.
    QCOMPARE(client->mapTo(m_w, QPoint(0, 0)), QPoint(0, m_w->menuBar()->geometry().bottom() + 1));

    const QWidget* w = Control(control);
    QVERIFY2(w, qPrintable(control));
    // mapTo converts the position to the client area's coordinates, so the check holds even for a
    // control nested in another container.
    QCOMPARE(QRect(w->mapTo(client, QPoint(0, 0)), w->size()), geometry);
}

void tst_MainWindow::captionsFit()
{
    // The level view's drawing area holds the whole grid inside its 2-pixel border.
    QCOMPARE(m_w->pic_level->contentsRect(), QRect(2, 2, 448, 384));
    QCOMPARE(m_w->pic_level->Surface().size(), QSize(448, 384));

    QCOMPARE(m_w->Label1->text(), QStringLiteral("Selected:"));
    QCOMPARE(m_w->chk_showsymbols->text(), QStringLiteral("Show Symbols"));
    QVERIFY(!m_w->chk_showsymbols->isChecked());
    QCOMPARE(m_w->cmd_load->text(), QStringLiteral("Load"));
    QCOMPARE(m_w->cmd_save->text(), QStringLiteral("Save"));
    QVERIFY(m_w->txt_curLevel->text().isEmpty());
    QVERIFY(m_w->lbl_pos->text().isEmpty());
    QVERIFY(m_w->lblTime->text().isEmpty());
    QVERIFY(m_w->stsBar->currentMessage().isEmpty());

    // Captions are shown whole in their designed boxes.
    QVERIFY2(m_w->Label1->sizeHint().width() <= 49, qPrintable(QString::number(m_w->Label1->sizeHint().width())));
    // The caption gets only the room beside the tick mark, and how much that is depends on the
    // style. The style is therefore asked for the contents rectangle, and the text width is
    // measured in the box's own font.
    const QCheckBox* box = m_w->chk_showsymbols;
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.iconSize = box->iconSize();
    const int besideBox = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    const int caption = box->fontMetrics().horizontalAdvance(box->text());
    QVERIFY2(caption <= besideBox, qPrintable(QStringLiteral("%1 > %2").arg(caption).arg(besideBox)));
    // Eight pixels of the button's width are kept back, so a caption that would run up to the
    // edges fails.
    for (const QPushButton* b : {m_w->cmd_load, m_w->cmd_save})
        QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) < b->width() - 8);

    // The status bar: docked at the bottom, full width, 17 high, with nothing in it.
    const QRect bar = m_w->stsBar->geometry();
    QCOMPARE(bar.height(), 17);
    QCOMPARE(bar.left(), 0);
    QCOMPARE(bar.width(), m_w->width());
    // bottom() is the last row inside the bar, so height() - 1 means that the bar touches the
    // window's lower edge.
    QCOMPARE(bar.bottom(), m_w->height() - 1);
    QVERIFY(!m_w->stsBar->isSizeGripEnabled());
    // The render time is written but never seen, whatever the frame leaves of the window.
    OpenRom(m_romPath);
    Load(QStringLiteral("5"));
    QVERIFY(!m_w->lblTime->text().isEmpty());
    // The window is rendered once with the time in the label and once with the label empty. Equal
    // images prove that the text reaches no visible pixel.
    const QImage withTime = m_w->grab().toImage();
    m_w->lblTime->setText(QString());
    QCOMPARE(m_w->grab().toImage(), withTime);

    // No length limit on the level text.
    const QString longText(100000, QLatin1Char('7'));
    // A QLineEdit cuts its text at 32767 characters by default; 100000 come back whole only if
    // that limit has been raised.
    m_w->txt_curLevel->setText(longText);
    QCOMPARE(m_w->txt_curLevel->text(), longText);
}

void tst_MainWindow::focusOrder_data()
{
    QTest::addColumn<bool>("levelLoaded");
    QTest::addColumn<QStringList>("order");

    // Only the first palette entry appears here; the test drops the others from the list it
    // collects.
    QTest::newRow("level loaded") << true << QStringList{"txt_curLevel", "cmd_load",  "pic_tileset(0)", "pic_selected",
                                                         "cmd_save",     "pic_level", "chk_showsymbols"};
    // Save, the level view and Show Symbols are disabled until a level is loaded, and Tab passes
    // over disabled widgets.
    QTest::newRow("ROM open: disabled controls skipped")
        << false << QStringList{"txt_curLevel", "cmd_load", "pic_tileset(0)", "pic_selected"};
}

void tst_MainWindow::focusOrder()
{
    QFETCH(bool, levelLoaded);
    QFETCH(QStringList, order);

    OpenRom(m_romPath);
    if (levelLoaded)
        Load(QStringLiteral("3"));
    // focusWidget() returns null while no window of the application is active, so activation is
    // requested and awaited before any key is sent.
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    m_w->txt_curLevel->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), m_w->txt_curLevel);

    // Once round with Tab; the palette copies made at start-up come after the designed controls.
    QStringList designed;
    // The walk normally ends when it returns to the level text. The limit of 40 ends it when the
    // tab order never leads back there, and the comparison below then fails.
    for (int i = 0; i < 40; ++i) {
        const QString name = NameOf(QApplication::focusWidget());
        if (i > 0 && name == QLatin1String("txt_curLevel"))
            break;
        if (!name.startsWith(QLatin1String("pic_tileset(")) || name == QLatin1String("pic_tileset(0)"))
            designed << name;
        // Sent to whatever has the focus now, because each Tab moves it on and the next key has to
        // start from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(designed, order);
}

void tst_MainWindow::enterAndEscapeStartNothing()
{
    // A default or auto-default button can be pressed by Enter while another control has the
    // focus.
    for (const QPushButton* b : {m_w->cmd_load, m_w->cmd_save}) {
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
    OpenRom(m_romPath);
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    // 5 is a valid level, so a Load set off by one of the keys would succeed and show in CurLevel
    // and in States().
    m_w->txt_curLevel->setText(QStringLiteral("5"));
    m_w->txt_curLevel->setFocus();
    const QString before = States();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(m_w->txt_curLevel, key);
    QCOMPARE(m_w->CurLevel, std::int16_t(0));
    QCOMPARE(States(), before);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 0);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 0);
    QVERIFY(m_w->isVisible());
    QVERIFY(zunk::ProcessRomFile().IsOpen());
}

void tst_MainWindow::controlStates_data()
{
    QTest::addColumn<QStringList>("steps");
    // Open ROM, Close ROM, Save ROM, Load, Save, level text, Show Symbols, level view.
    QTest::addColumn<QString>("states");
    QTest::addColumn<bool>("romOpen");

    QTest::newRow("start-up") << QStringList{} << "10000000" << false;
    QTest::newRow("cancelled open") << QStringList{"cancel"} << "10000000" << false;
    QTest::newRow("failed open") << QStringList{"missing"} << "10000000" << false;
    QTest::newRow("ROM open") << QStringList{"open"} << "01110100" << true;
    QTest::newRow("range message on ROM open") << QStringList{"open", "load 0"} << "01110100" << true;
    QTest::newRow("level loaded") << QStringList{"open", "load 5"} << "01111111" << true;
    QTest::newRow("range message on level loaded") << QStringList{"open", "load 5", "load x"} << "01111111" << true;
    QTest::newRow("closed after open") << QStringList{"open", "close"} << "10000000" << false;
    QTest::newRow("closed after load") << QStringList{"open", "load 5", "close"} << "10000000" << false;
    QTest::newRow("open again") << QStringList{"open", "load 5", "close", "open"} << "01110100" << true;
}

void tst_MainWindow::controlStates()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, states);
    QFETCH(bool, romOpen);

    // Close ROM asks whether to save. More No answers are queued than a row needs, and No leaves
    // the file as it was.
    m_e->prompts.answers.assign(8, false);
    // A step "load x" passes everything after the blank as the level text, so "load 0" and "load
    // x" raise the range message. Open ROM triggered with no file queued counts as a cancelled
    // dialog.
    for (const QString& step : steps) {
        if (step == QLatin1String("open"))
            OpenRom(m_romPath);
        else if (step == QLatin1String("missing"))
            OpenRom(m_roms->Path(QStringLiteral("missing.nes")));
        else if (step == QLatin1String("cancel"))
            m_w->mnu_File_Open->trigger();
        else if (step.startsWith(QLatin1String("load ")))
            Load(step.mid(5));
        else if (step == QLatin1String("close"))
            m_w->mnu_File_Close->trigger();
    }
    QCOMPARE(States(), states);
    QCOMPARE(zunk::ProcessRomFile().IsOpen(), romOpen);

    // Enabled in every state.
    QVERIFY(m_w->mnu_File_Exit->isEnabled());
    QVERIFY(m_w->mnu_About->isEnabled());
    QVERIFY(m_w->pic_selected->isEnabled());
    for (const PictureBox* entry : m_w->pic_tileset)
        QVERIFY(entry->isEnabled() && entry->isVisible());
}

// Load enables the view and Save before it reads and draws the level, and Show Symbols only
// once the level is drawn; the redraw's clock readings show the states in between.
void tst_MainWindow::loadEnablesInItsOrder()
{
    OpenRom(m_romPath);
    QStringList during;
    // The window calls this clock in the middle of a redraw, which is the only chance to look
    // between two steps of one Load. The time returned does not matter here.
    m_w->SetClock([this, &during] {
        during << States();
        return 0.0;
    });
    Load(QStringLiteral("9"));
    QVERIFY(!during.isEmpty());
    // Hundreds of equal readings shrink to one entry. A state that appeared for a single reading
    // would stay as a second entry and fail the comparison.
    during.removeDuplicates();
    // Open ROM, Close ROM, Save ROM, Load, Save, level text, Show Symbols, level view.
    QCOMPARE(during, QStringList{QStringLiteral("01111101")});
    QCOMPARE(States(), QStringLiteral("01111111"));
}

// Commands are guarded by being disabled: a user's click or choice on a disabled control starts
// nothing, whatever the window's state.
void tst_MainWindow::disabledControlsTakeNothing_data()
{
    QTest::addColumn<bool>("romOpen");
    QTest::addColumn<QString>("control");
    // Without a ROM, Open ROM and the level text are the exceptions among the eight controls and
    // menu entries: Open ROM is enabled, and the level text, though disabled, starts no command.
    for (const char* control :
         {"cmd_load", "cmd_save", "chk_showsymbols", "pic_level", "mnu_File_Close", "mnu_File_Save"})
        QTest::newRow(qPrintable(QStringLiteral("no ROM: ") + QLatin1String(control))) << false << control;
    for (const char* control : {"cmd_save", "chk_showsymbols", "pic_level", "mnu_File_Open"})
        QTest::newRow(qPrintable(QStringLiteral("ROM open: ") + QLatin1String(control))) << true << control;
}

void tst_MainWindow::disabledControlsTakeNothing()
{
    QFETCH(bool, romOpen);
    QFETCH(QString, control);
    if (romOpen)
        OpenRom(m_romPath);
    // A valid level, so that a click on Load that got through would really load something.
    m_w->txt_curLevel->setText(QStringLiteral("5"));
    const QString states = States();
    const Tiles grid = Grid();
    const QImage view = m_w->pic_level->Surface();
    m_e->log.clear();
    m_e->prompts.shown.clear();
    // With a file queued, an Open ROM that got through would open it; an empty queue would look
    // like a cancel and hide the fault.
    m_e->prompts.files.push_back(m_romPath);

    if (control.startsWith(QLatin1String("mnu_"))) {
        auto* action = m_w->findChild<QAction*>(control);
        QVERIFY(action);
        QVERIFY(!action->isEnabled());
        // A disabled QAction ignores trigger(), just as the menu would not let a user choose it.
        action->trigger();
    } else if (control == QLatin1String("pic_level")) {
        QVERIFY(!m_w->pic_level->isEnabled());
        // One more than the present code, modulo 16, always differs from it, so a stroke that got
        // through would change the grid. Column 3, row 4 is cell 4 * 28 + 3 = 115.
        m_e->Paint(3, 4, (grid[4 * 28 + 3] + 1) % 16);
        m_e->ClickView();
    } else {
        QWidget* widget = Control(control);
        QVERIFY(widget);
        QVERIFY(!widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Nothing may have happened at any level: no prompt, no file operation, no change of state,
    // grid, picture or file.
    QCOMPARE(m_e->log, QStringList());
    QCOMPARE(m_e->prompts.shown.size(), std::size_t(0));
    QCOMPARE(States(), states);
    QCOMPARE(m_w->CurLevel, std::int16_t(0));
    QVERIFY(Grid() == grid);
    QCOMPARE(m_w->pic_level->Surface(), view);
    QVERIFY(!m_w->chk_showsymbols->isChecked());
    QCOMPARE(RomNow(), m_rom);
}

void tst_MainWindow::fileDialogFilter()
{
    // No file is queued, so the dialog is cancelled, but the script has recorded what it was asked
    // to show.
    m_w->mnu_File_Open->trigger();
    QCOMPARE(m_e->prompts.shown.size(), std::size_t(1));
    QCOMPARE(m_e->prompts.shown[0].kind, QStringLiteral("open"));
    QCOMPARE(m_e->prompts.shown[0].caption, QStringLiteral("Nintendo Rom (*.nes)"));

    // The patterns match .nes in every letter case, matched case-sensitively as on Linux.
    QTemporaryDir dir;
    // Beside the three spellings that must match stand near misses: a longer and a shorter ending,
    // and a name without a dot.
    for (const char* name : {"foo.nes", "FOO.NES", "bar.Nes", "x.nesx", "nes", "y.txt", "z.ne"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QStringList patterns = m_e->prompts.lastPatterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(!patterns.isEmpty());
    // With QDir::CaseSensitive the patterns themselves have to cover the letter cases. The
    // IgnoreCase flag affects only the sorting of the result.
    const QStringList matched =
        QDir(dir.path()).entryList(patterns, QDir::Files | QDir::CaseSensitive, QDir::Name | QDir::IgnoreCase);
    QCOMPARE(matched, (QStringList{"bar.Nes", "foo.nes", "FOO.NES"}));
}

void tst_MainWindow::lastNameOfferedAgain()
{
    // Answers for the save questions of the two Close ROM steps, with some to spare.
    m_e->prompts.answers.assign(8, false);
    const QString other = m_roms->WriteRom(QStringLiteral("other.nes"), zunk::test::kFullRomSize, 2);
    const QString missing = m_roms->Path(QStringLiteral("missing.nes"));

    OpenRom(m_romPath);
    m_w->mnu_File_Close->trigger();
    m_w->mnu_File_Open->trigger(); // cancelled
    OpenRom(other);
    m_w->mnu_File_Close->trigger();
    OpenRom(missing);
    m_w->mnu_File_Open->trigger(); // cancelled

    QStringList offered;
    for (const auto& s : m_e->prompts.shown) {
        if (s.kind == QLatin1String("open"))
            offered << s.text;
    }
    // The first dialog offers nothing. A cancel keeps the last name, so game.nes is offered twice,
    // then other.nes, and finally missing.nes: a chosen name is remembered even when its open
    // fails.
    QCOMPARE(offered, (QStringList{QString(), m_romPath, m_romPath, other, missing}));
}

void tst_MainWindow::failedOpenIsSilent_data()
{
    QTest::addColumn<QString>("name"); // empty: cancel
    QTest::newRow("cancelled") << QString();
    QTest::newRow("missing file") << "missing.nes";
    QTest::newRow("a folder") << "folder.nes";
}

void tst_MainWindow::failedOpenIsSilent()
{
    QFETCH(QString, name);
    // A folder named like a ROM exists and can be picked by path, but cannot be opened as a file.
    QVERIFY(QDir(m_roms->Path(QString())).mkdir(QStringLiteral("folder.nes")));
    // A known value in the grid, so that a failed open that cleared or reloaded it would be
    // noticed.
    LevelTiles.fill(9);
    const QImage view = m_w->pic_level->Surface().copy();

    if (name.isEmpty())
        m_w->mnu_File_Open->trigger();
    else
        OpenRom(m_roms->Path(name));

    // The log ends with the dialog: a failed open adds no "open file" entry and no message
    // follows.
    QCOMPARE(m_e->log, QStringList{"open dialog"});
    QCOMPARE(States(), QStringLiteral("10000000"));
    QVERIFY(m_w->mnu_File_Open->isEnabled());
    QVERIFY(!zunk::ProcessRomFile().IsOpen());
    QCOMPARE(m_w->CurLevel, std::int16_t(0));
    QCOMPARE(Grid()[0], std::int16_t(9));
    QCOMPARE(m_w->pic_level->Surface(), view);

    // Closing afterwards asks nothing: no ROM was opened.
    m_w->close();
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 0);
}

void tst_MainWindow::levelText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level"); // 0: the range message

    QTest::newRow("1") << "1" << 1;
    QTest::newRow("112") << "112" << 112;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("113") << "113" << 0;
    // The range is checked before rounding: 112.01 would round to 112, yet it is refused.
    QTest::newRow("112.01") << "112.01" << 0;
    QTest::newRow("0.5") << "0.5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "   " << 0;
    QTest::newRow("letters") << "abc" << 0;
    // Halves go to the even neighbour, so 1.5 and 2.5 both give level 2 and 111.5 gives 112.
    QTest::newRow("1.5") << "1.5" << 2;
    QTest::newRow("2.5") << "2.5" << 2;
    QTest::newRow("111.5") << "111.5" << 112;
    QTest::newRow("1.4") << "1.4" << 1;
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("tabs around") << "\t7\t" << 7;
    // Exponents and a leading plus sign are accepted as ordinary number syntax.
    QTest::newRow("1e2") << "1e2" << 100;
    QTest::newRow("+3") << "+3" << 3;
    QTest::newRow("nan") << "nan" << 0;
    // Hexadecimal, a decimal comma and digits outside ASCII are refused, whatever number they
    // might stand for elsewhere.
    QTest::newRow("0x10") << "0x10" << 0;
    QTest::newRow("1,5") << "1,5" << 0;
    QTest::newRow("arabic-indic 7") << "\u0667" << 0;
}

void tst_MainWindow::levelText()
{
    QFETCH(QString, text);
    QFETCH(int, level);

    // Once right after the open, once over level 5 already loaded.
    for (const bool overLevel5 : {false, true}) {
        // Qt Test calls these hooks once per row, but this row makes two passes. The second needs
        // its own window and ROM, or it would start from what the first one loaded.
        cleanup();
        init();
        OpenRom(m_romPath);
        if (overLevel5) {
            Load(QStringLiteral("5"));
            QCOMPARE(m_w->CurLevel, std::int16_t(5));
        }
        // Opening and the first load have left their own entries; from here on only the load under
        // test is recorded.
        m_e->prompts.shown.clear();
        m_e->log.clear();
        const QString states = States();
        const std::int16_t curLevel = m_w->CurLevel;
        const Tiles grid = Grid();
        const QImage view = m_w->pic_level->Surface().copy();

        Load(text);

        if (level == 0) {
            QCOMPARE(m_e->prompts.shown.size(), std::size_t(1));
            QCOMPARE(m_e->prompts.shown[0].kind, QStringLiteral("message"));
            // An empty caption is handed on by the window; realMessages checks what a real message
            // box makes of it.
            QVERIFY(m_e->prompts.shown[0].caption.isEmpty()); // the application title stands in
            QCOMPARE(m_e->prompts.shown[0].text, kRangeMessage);
            QCOMPARE(States(), states);
            QCOMPARE(m_w->CurLevel, curLevel);
            QVERIFY(Grid() == grid);
            QCOMPARE(m_w->pic_level->Surface(), view);
            // The refused text stays in the box, exactly as typed, so the user can correct it.
            QCOMPARE(m_w->txt_curLevel->text(), text);
        } else {
            QCOMPARE(m_e->prompts.shown.size(), std::size_t(0));
            QCOMPARE(int(m_w->CurLevel), level);
            QVERIFY(Grid() == TilesOf(m_rom, level));
            QCOMPARE(States(), QStringLiteral("01111111"));
            // The view shows the grid: every cell is its code's palette image.
            for (int cell : {0, 27, 28 * 12 + 13, 671})
                QCOMPARE(ShownCell(cell), TileImage(Grid().at(std::size_t(cell))));
        }
        // Holds for refused and accepted texts alike: loading reads the file and never writes to
        // it.
        QCOMPARE(RomNow(), m_rom);
        QVERIFY(!m_e->log.contains(QStringLiteral("write")));
    }
}

void tst_MainWindow::saveBeforeAnyLoadWritesNothing()
{
    // Every packed byte of this grid would be 0x33, which makes it easy to see if the save put it
    // anywhere in the file.
    LevelTiles.fill(3);
    OpenRom(m_romPath);
    QVERIFY(m_w->mnu_File_Save->isEnabled());
    QVERIFY(!m_w->cmd_save->isEnabled());
    m_w->mnu_File_Save->trigger();
    QTest::mouseClick(m_w->cmd_save, Qt::LeftButton); // disabled: no effect
    // CurLevel is still 0 in a fresh window, and then Save ROM, though enabled, neither writes nor
    // complains.
    QCOMPARE(RomNow(), m_rom);
    QCOMPARE(m_e->log, (QStringList{"open dialog", "open file"}));
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 0);
}

// After Close ROM and Open ROM, a save before any load writes the grid left from before at
// CurLevel's offset into the file open now, whichever it is, without a word: through Save ROM,
// Yes to the closing question or Exit. A file put in place of the open one under its name
// (cp + mv) takes it once it is opened by that name.
void tst_MainWindow::saveAfterReopen_data()
{
    QTest::addColumn<QString>("reopened");
    QTest::addColumn<QString>("how");
    for (const char* how : {"Save ROM", "Yes on Close ROM", "Yes on Exit"}) {
        for (const char* reopened : {"same file", "another file", "a file put in its place"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(reopened, how))) << reopened << how;
    }
}

void tst_MainWindow::saveAfterReopen()
{
    QFETCH(QString, reopened);
    QFETCH(QString, how);
    const QString other = m_roms->WriteRom(QStringLiteral("other.nes"), zunk::test::kTypicalRomSize, 7);
    const QByteArray otherBytes = RomFixture::Read(other);
    // No answers the Close ROM between the two opens; Yes is for the rows that save through a
    // closing question. The Save ROM rows leave it unused.
    m_e->prompts.answers.assign({false, true});
    OpenRom(m_romPath);
    Load(QStringLiteral("5"));
    Paint(0, 0, (Grid()[0] + 1) % 16);
    // This grid exists only in memory: the No below leaves it out of the file, and the later save
    // has to take it from there.
    const Tiles painted = Grid();
    QString target = m_romPath;
    QByteArray before = m_rom;
    if (reopened == "another file") {
        target = other;
        before = otherBytes;
    } else if (reopened == "a file put in its place") {
        // rename puts the other file under the open file's name. The handle the editor holds still
        // refers to the old file, which no longer has a name.
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_romPath).constData()), 0);
        before = otherBytes;
        // The file moved away is not written: the save says why.
        m_w->mnu_File_Save->trigger();
        QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 1);
        QVERIFY(m_e->prompts.shown.back().text.contains(QStringLiteral("moved or replaced")));
        // The expected message is removed so that the count at the end covers only what happens
        // after the reopen.
        m_e->prompts.shown.clear();
    }
    m_w->mnu_File_Close->trigger(); // No
    // Nothing is loaded after this open, so the grid and CurLevel are still those from before the
    // close.
    OpenRom(target);
    m_e->log.clear();
    if (how == "Save ROM")
        m_w->mnu_File_Save->trigger();
    else if (how == "Yes on Close ROM")
        m_w->mnu_File_Close->trigger();
    else
        m_w->mnu_File_Exit->trigger();

    QByteArray expected = before;
    // The save may touch only the 336 bytes of level 5; the rest of the file that is open now must
    // stay as it was.
    expected.replace(zunk::test::OffsetOf(5), zunk::kPackedLevelSize, Packed(painted));
    QCOMPARE(RomFixture::Read(target), expected);
    // The first ROM was closed with No and is no longer the target, so it must keep its original
    // bytes.
    if (reopened == "another file")
        QCOMPARE(RomNow(), m_rom);
    QCOMPARE(m_e->log.count(QStringLiteral("write")), 1);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 0);
    QCOMPARE(m_w->CurLevel, std::int16_t(5));
    // Save ROM leaves the file open, while both closing ways end with it closed.
    QCOMPARE(zunk::ProcessRomFile().IsOpen(), how == "Save ROM");
    QCOMPARE(m_e->ends, how == "Yes on Exit" ? 1 : 0);
}

void tst_MainWindow::saveWritesThePaintedLevel()
{
    OpenRom(m_romPath);
    Load(QStringLiteral("17"));
    // Adding 5 modulo 16 cannot give the old code back, so the save always has a real change to
    // write. Cell 30 is column 2, row 1.
    const int code = (Grid()[30] + 5) % 16;
    Paint(2, 1, code);
    QCOMPARE(int(Grid()[30]), code);
    QTest::mouseClick(m_w->cmd_save, Qt::LeftButton);
    // Comparing whole files also catches bytes written outside the level. The same expected array
    // takes the second change as well, so the first one must survive the second save.
    QByteArray expected = m_rom;
    expected.replace(zunk::test::OffsetOf(17), zunk::kPackedLevelSize, Packed(Grid()));
    QCOMPARE(RomNow(), expected);

    // The last cell, 23 * 28 + 27 = 671, lies in the lower nibble of the level's last byte.
    Paint(27, 23, (Grid()[671] + 1) % 16);
    m_w->mnu_File_Save->trigger();
    expected.replace(zunk::test::OffsetOf(17), zunk::kPackedLevelSize, Packed(Grid()));
    QCOMPARE(RomNow(), expected);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 0);
}

void tst_MainWindow::exitWithRom_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("events");

    // The order matters: the answer comes before any write, the flush before the file is closed,
    // and the end last. With No the two write steps drop out.
    QTest::newRow("Yes") << true << QStringList{"question", "write", "flush", "close file", "end"};
    QTest::newRow("No") << false << QStringList{"question", "close file", "end"};
}

void tst_MainWindow::exitWithRom()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, events);

    OpenRom(m_romPath);
    Load(QStringLiteral("20"));
    // Column 5, row 5 is cell 5 * 28 + 5 = 145.
    Paint(5, 5, (Grid()[145] + 3) % 16);
    const Tiles painted = Grid();
    m_e->log.clear();
    // One answer is expected to be used. The spare ones let a second question be answered and
    // counted instead of running the queue dry.
    m_e->prompts.answers.assign({yes, yes, yes});

    m_w->mnu_File_Exit->trigger();
    QCOMPARE(m_e->log, events);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 1);
    const auto& q = m_e->prompts.shown.back();
    QCOMPARE(q.caption, kSaveTitle);
    QCOMPARE(q.text, kSaveQuestion);
    QCOMPARE(m_e->ends, 1);
    QVERIFY(!zunk::ProcessRomFile().IsOpen());
    QCOMPARE(LevelBytesOf(RomNow(), 20), yes ? Packed(painted) : LevelBytesOf(m_rom, 20));

    // Whatever else the toolkit still delivers as the process goes asks nothing again.
    m_w->close();
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 1);
}

void tst_MainWindow::exitAndCloseWithoutRom()
{
    m_w->mnu_File_Exit->trigger();
    // With no ROM open there is nothing to save, so the end comes without a question.
    QCOMPARE(m_e->log, QStringList{"end"});

    // A second start from scratch, now for a window whose ROM was opened and closed again before
    // the window goes.
    cleanup();
    init();
    OpenRom(m_romPath);
    m_e->prompts.answers.assign({false});
    m_w->mnu_File_Close->trigger();
    m_e->log.clear();
    m_w->close();
    QCOMPARE(m_e->log, QStringList{"end"});
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 1); // the Close ROM's only
}

void tst_MainWindow::exitEndsTheEventLoop()
{
    // With the program's own ending, not the fixture's stand-in, Exit ends the event loop.
    ScriptedPrompts prompts;
    frm_LevEdit own(prompts);
    own.show();
    // The timer fires once exec() below is running; triggered earlier, Exit would have no event
    // loop to end.
    QTimer::singleShot(0, &own, [&own] { own.mnu_File_Exit->trigger(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If Exit does not end the loop, the guard does so after 5 seconds with code 1, which turns a
    // hang into a failed comparison.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

void tst_MainWindow::closeWindow_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void tst_MainWindow::closeWindow()
{
    QFETCH(bool, yes);

    OpenRom(m_romPath);
    // The highest level number and, below, its last cell, so a save that stopped early would show.
    Load(QStringLiteral("112"));
    Paint(27, 23, (Grid()[671] + 1) % 16);
    const Tiles painted = Grid();
    m_e->log.clear();
    m_e->prompts.answers.assign({yes, yes});

    // close() returns true only when the window accepts being closed; neither answer may hold it
    // back.
    QVERIFY(m_w->close());
    QVERIFY(!m_w->isVisible());
    // Closing the window ends the program as well, but the question must come once and not again
    // for the second step.
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 1);
    QCOMPARE(m_e->log.first(), QStringLiteral("question"));
    QCOMPARE(m_e->log.count(QStringLiteral("close file")), 1);
    QCOMPARE(m_e->log.last(), QStringLiteral("end"));
    QCOMPARE(m_e->ends, 1);
    QVERIFY(!zunk::ProcessRomFile().IsOpen());
    QCOMPARE(LevelBytesOf(RomNow(), 112), yes ? Packed(painted) : LevelBytesOf(m_rom, 112));
}

void tst_MainWindow::closeRomKeepsTheView()
{
    OpenRom(m_romPath);
    Load(QStringLiteral("9"));
    // The symbol look is switched on first, so the test can tell a view that is kept from one
    // redrawn in the plain look.
    QTest::mouseClick(m_w->chk_showsymbols, Qt::LeftButton);
    QVERIFY(m_w->chk_showsymbols->isChecked());
    const QImage view = m_w->pic_level->Surface().copy();
    const Tiles grid = Grid();
    m_e->prompts.answers.assign({false});

    m_w->mnu_File_Close->trigger();

    QCOMPARE(States(), QStringLiteral("10000000"));
    QCOMPARE(m_w->pic_level->Surface(), view);
    QCOMPARE(m_w->txt_curLevel->text(), QStringLiteral("9"));
    // The box is disabled by the close but keeps its tick, matching the picture that stays on
    // view.
    QVERIFY(m_w->chk_showsymbols->isChecked());
    QCOMPARE(m_w->CurLevel, std::int16_t(9));
    QVERIFY(Grid() == grid);
    QCOMPARE(RomNow(), m_rom);
    // Still on the screen after a repaint.
    m_w->pic_level->repaint();
    // The grab includes the 2-pixel border, so the grid is cut out of it. It is converted because
    // images of different formats do not compare equal.
    QCOMPARE(m_w->pic_level->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(2, 2, 448, 384), view);
}

void tst_MainWindow::secondLoadDiscardsPainting()
{
    OpenRom(m_romPath);
    Load(QStringLiteral("40"));
    // Each of the 28 cells in row 3 gets a code other than its own, so the whole row differs from
    // the file.
    for (int c = 0; c < 28; ++c)
        Paint(c, 3, (Grid()[static_cast<std::size_t>(3 * 28 + c)] + 1) % 16);
    QVERIFY(Grid() != TilesOf(m_rom, 40));

    Load(QStringLiteral("41"));
    QVERIFY(Grid() == TilesOf(m_rom, 41));
    Load(QStringLiteral("40"));
    QVERIFY(Grid() == TilesOf(m_rom, 40));
    // Row 3 covers cells 84 to 111, the ones painted before; their pictures must have gone back
    // along with their codes.
    for (int cell = 3 * 28; cell < 4 * 28; ++cell)
        QCOMPARE(ShownCell(cell), TileImage(Grid().at(std::size_t(cell))));
    // Painted changes are dropped by the next Load without asking; only closing raises the save
    // question.
    QCOMPARE(m_e->prompts.Count(QStringLiteral("question")), 0);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 0);
    QCOMPARE(RomNow(), m_rom);
}

void tst_MainWindow::aboutShowsOneDialog()
{
    QVERIFY(!m_w->AboutDialog());
    m_w->mnu_About->trigger();
    // A QPointer turns null by itself when the dialog is deleted, which is how the test notices
    // that closing destroys it.
    QPointer<QWidget> first = m_w->AboutDialog();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // Having no parent makes the dialog a window of its own, which can outlive the main window's
    // closing.
    QVERIFY(!first->parentWidget());
    QVERIFY(!first->isModal());
    QVERIFY(!QApplication::activeModalWidget());

    m_w->mnu_About->trigger();
    // A second About brings back the same dialog. The count below also finds a duplicate the
    // window had lost track of.
    QCOMPARE(m_w->AboutDialog(), first.data());
    int shownDialogs = 0;
    for (const QWidget* top : QApplication::topLevelWidgets())
        shownDialogs += top != m_w && top->isVisible() && top->inherits("QDialog");
    QCOMPARE(shownDialogs, 1);

    // The main window goes on working meanwhile.
    OpenRom(m_romPath);
    Load(QStringLiteral("2"));
    QCOMPARE(m_w->CurLevel, std::int16_t(2));

    first->close();
    // The dialog may be deleted only when the event loop gets round to it, so the check is
    // repeated instead of made once.
    QTRY_VERIFY(!first);
    QVERIFY(!m_w->AboutDialog());
    m_w->mnu_About->trigger();
    QVERIFY(m_w->AboutDialog());
    QVERIFY(m_w->AboutDialog()->isVisible());
}

// A minimised dialog has no taskbar entry: About is the way back, so it must come back
// shown normal, whatever the window manager did to it.
void tst_MainWindow::aboutRestoresAMinimisedDialog()
{
    m_w->mnu_About->trigger();
    QPointer<QWidget> about = m_w->AboutDialog();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    // Set on the widget directly, standing in for a window manager that minimises it.
    about->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(about->isMinimized());
    m_w->mnu_About->trigger();
    QCOMPARE(m_w->AboutDialog(), about.data());
    QVERIFY(!about->isMinimized());
    QVERIFY(about->isVisible());
    // The native window keeps its own state beside the widget's, and both must have left the
    // minimised one.
    QVERIFY(!about->windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
    about->close();
    QTRY_VERIFY(!about);
}

void tst_MainWindow::closingWithAboutOpen()
{
    m_w->mnu_About->trigger();
    QPointer<QWidget> about = m_w->AboutDialog();
    QVERIFY(about);
    m_w->close();
    // The dialog keeps the program running until it is closed too.
    QCOMPARE(m_e->ends, 0);
    QVERIFY(about && about->isVisible());
    about->close();
    // The end follows the last window's closing through the event loop, so it is awaited here
    // rather than expected at once.
    QTRY_COMPARE(m_e->ends, 1);
}

void tst_MainWindow::failedSave_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");

    const QString ways[] = {QStringLiteral("Save"), QStringLiteral("Save ROM"), QStringLiteral("Yes on closing")};
    // The reasons are the system's own texts for the errors, and the message shown to the user has
    // to include them.
    const std::pair<const char*, const char*> faults[] = {
        {"failWrite", "No space left on device"},
        {"failFlush", "Input/output error"},
        {"readOnly", "Permission denied"},
    };
    // Three faults times three ways to save make nine rows.
    for (const auto& [fault, reason] : faults) {
        for (const QString& how : ways)
            QTest::addRow("%s, %s", fault, qPrintable(how)) << fault << how << reason;
    }
}

void tst_MainWindow::failedSave()
{
    QFETCH(QString, fault);
    QFETCH(QString, how);
    QFETCH(QString, reason);

    RomFaults faults;
    // Installed before the ROM is opened, so that the editor gets the faulty file. `faults` is
    // declared first and therefore outlives the opener that refers to it.
    ScopedFaultyOpener opener(faults);
    OpenRom(m_romPath);
    Load(QStringLiteral("33"));
    Paint(1, 1, (Grid()[29] + 1) % 16);
    const QString states = States();
    // Switched on only after the load and the painting, so that just the save meets the fault.
    faults.failWrite = fault == QLatin1String("failWrite");
    faults.failFlush = fault == QLatin1String("failFlush");
    faults.readOnly = fault == QLatin1String("readOnly");
    m_e->prompts.shown.clear();
    // Needed for the closing way alone, where Yes leads to the save.
    m_e->prompts.answers.assign({true});

    if (how == QLatin1String("Save"))
        QTest::mouseClick(m_w->cmd_save, Qt::LeftButton);
    else if (how == QLatin1String("Save ROM"))
        m_w->mnu_File_Save->trigger();
    else
        m_w->mnu_File_Close->trigger();

    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 1);
    // On closing, the save question is recorded as well, so the message is looked up by kind and
    // not by position.
    const auto message = std::find_if(m_e->prompts.shown.begin(), m_e->prompts.shown.end(),
                                      [](const auto& s) { return s.kind == QLatin1String("message"); });
    QVERIFY2(message->text.contains(QStringLiteral("saved")), qPrintable(message->text));
    QVERIFY2(message->text.contains(QStringLiteral("33")), qPrintable(message->text));
    QVERIFY2(message->text.contains(reason), qPrintable(message->text));
    QVERIFY(message->text != kRangeMessage);

    if (how == QLatin1String("Yes on closing")) {
        // The close goes on after the failed save.
        QCOMPARE(States(), QStringLiteral("10000000"));
        QVERIFY(!zunk::ProcessRomFile().IsOpen());
        return;
    }
    // The program goes on: same state, and a save works once the fault is gone.
    QCOMPARE(States(), states);
    QVERIFY(zunk::ProcessRomFile().IsOpen());
    // A default RomFaults has every fault switched off; the file that is already open then works
    // again.
    faults = RomFaults();
    QTest::mouseClick(m_w->cmd_save, Qt::LeftButton);
    QCOMPARE(LevelBytesOf(RomNow(), 33), Packed(Grid()));
    // Still the one message from the failed save: a save that succeeds says nothing.
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 1);
}

void tst_MainWindow::failedLoad()
{
    RomFaults faults;
    ScopedFaultyOpener opener(faults);
    OpenRom(m_romPath);
    Load(QStringLiteral("4"));
    // Level 4 is in the grid by now, so the failing load of level 6 leaves a grid and a requested
    // level that do not belong together.
    faults.failRead = true;
    m_e->prompts.shown.clear();

    Load(QStringLiteral("6"));
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 1);
    const QString text = m_e->prompts.shown.back().text;
    QVERIFY2(text.contains(QStringLiteral("read")) && text.contains(QStringLiteral("6")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Input/output error")), qPrintable(text));

    // A save now must not put the grid of level 4 where level 6 lies, and says it wrote nothing.
    QTest::mouseClick(m_w->cmd_save, Qt::LeftButton);
    // Both places are covered by comparing the whole file: level 6 must not get level 4's grid,
    // and level 4 is not rewritten either.
    QCOMPARE(RomNow(), m_rom);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 2);
    QVERIFY2(m_e->prompts.shown.back().text.contains(QStringLiteral("not written")),
             qPrintable(m_e->prompts.shown.back().text));

    // The program goes on: the next load works.
    faults.failRead = false;
    Load(QStringLiteral("6"));
    QVERIFY(Grid() == TilesOf(m_rom, 6));
    // The count stays at two, so the load after the fault went through without a message.
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 2);
}

// A level that lies wholly or partly past the end of a short file loads as any other (the
// missing bytes read as 0), then one message gives the figures a save would; a level wholly
// inside the file loads without a word.
void tst_MainWindow::levelPastTheEnd_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message"); // empty: none

    // Builds the full message from its three figures, so the test compares exact wording and
    // numbers. The last figure is the end of the level, not of the file.
    const auto text = [](int size, int level, int last) {
        return QStringLiteral("The ROM file is too short: it has %1 bytes, and level %2 needs bytes up to offset %3. "
                              "Its missing cells are shown as code 0, and it cannot be saved into this file.")
            .arg(size)
            .arg(level)
            .arg(last);
    };
    QTest::newRow("wholly past the end") << 30000 << 100 << text(30000, 100, 50511);
    const int ends112 = zunk::test::OffsetOf(112) + zunk::kPackedLevelSize;
    // 236 of the level's 336 bytes are cut off. The 100 left fill cells 0 to 199, and the
    // remaining cells must read as 0.
    QTest::newRow("ends halfway through the level") << ends112 - 236 << 112 << text(ends112 - 236, 112, 54543);
    QTest::newRow("one byte short") << ends112 - 1 << 112 << text(ends112 - 1, 112, 54543);
    // The exact boundary: the file's last byte is also the level's last byte, so nothing is
    // missing.
    QTest::newRow("ends with the level") << ends112 << 112 << QString();
    QTest::newRow("a level inside a short file") << 30000 << 1 << QString();
}

void tst_MainWindow::levelPastTheEnd()
{
    QFETCH(int, size);
    QFETCH(int, level);
    QFETCH(QString, message);
    const QString path = m_roms->Write(QStringLiteral("short.nes"), RomFixture::MakeBytes(size, 9));
    const QByteArray before = RomFixture::Read(path);
    OpenRom(path);
    m_e->prompts.shown.clear();
    Load(QString::number(level));

    Tiles expected{};
    // mid stops at the end of the data, so it gives just the bytes that exist, or none when the
    // level starts past the end. The cells without a byte keep the 0 they were initialised with.
    const QByteArray present = before.mid(zunk::test::OffsetOf(level), zunk::kPackedLevelSize);
    for (int j = 0; j < present.size(); ++j) {
        expected[std::size_t(2 * j)] = std::int16_t(std::uint8_t(present[j]) >> 4);
        expected[std::size_t(2 * j + 1)] = std::int16_t(std::uint8_t(present[j]) & 0x0F);
    }
    QVERIFY(Grid() == expected);
    // A level with missing bytes counts as loaded, so the view, Save and Show Symbols are all
    // enabled.
    QCOMPARE(States(), QStringLiteral("01111111"));
    QCOMPARE(ShownCell(671), TileImage(Grid()[671]));
    if (message.isEmpty()) {
        QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 0);
        return;
    }
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 1);
    QCOMPARE(m_e->prompts.shown.back().text, message);
    QVERIFY(m_e->prompts.shown.back().caption.isEmpty());
    // Save then says what the message said, and the file keeps every byte.
    QTest::mouseClick(m_w->cmd_save, Qt::LeftButton);
    QCOMPARE(m_e->prompts.Count(QStringLiteral("message")), 2);
    QVERIFY2(m_e->prompts.shown.back().text.contains(QStringLiteral("too short")),
             qPrintable(m_e->prompts.shown.back().text));
    QCOMPARE(RomFixture::Read(path), before);
}

void tst_MainWindow::realFileDialog()
{
    QTemporaryDir dir;
    for (const char* name : {"foo.nes", "FOO.NES", "bar.Nes", "x.nesx", "y.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Cancelled at once by the script. Description and patterns then come from the window itself,
    // so the real dialog is tested with what users get.
    m_w->mnu_File_Open->trigger(); // learn what the window asks for
    const QString description = m_e->prompts.shown.at(0).caption;
    const QString patterns = m_e->prompts.lastPatterns;
    const QString last = dir.filePath(QStringLiteral("foo.nes"));

    // The callback only collects values, and they are checked after the dialog is gone. A failing
    // check inside it would return before reject() and leave the dialog open.
    struct Seen {
        QString filterShown;
        int filters = 0;
        QString fileName;
        QStringList selected;
        QStringList listed;
        bool qtOwn = false;
    } seen;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        seen.qtOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
        // fileTypeCombo, fileNameEdit and listView are object names inside Qt's own file dialog; a
        // native dialog has no such children.
        const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (combo) {
            seen.filters = combo->count();
            seen.filterShown = combo->currentText();
        }
        if (const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.fileName = edit->text();
        seen.selected = dialog->selectedFiles();
        if (const auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
            // The dialog lists the folder in the background. The wait ends when three rows are
            // there, and the extra 50 ms give rows that should have been filtered out time to
            // appear.
            const auto rows = [&] { return list->model()->rowCount(list->rootIndex()); };
            (void)QTest::qWaitFor([&] { return rows() >= 3; }, 5000);
            QTest::qWait(50);
            for (int r = 0; r < rows(); ++r)
                seen.listed << list->model()->index(r, 0, list->rootIndex()).data().toString();
        }
        dialog->reject();
    });
    QtUserPrompts real;
    const auto cancelled = real.ChooseOpenFile(m_w, description, patterns, last);
    // reject() has to come back as an empty result, not as an empty file name.
    QVERIFY(!cancelled);
    QVERIFY(seen.qtOwn);
    QCOMPARE(seen.filters, 1);
    QCOMPARE(seen.filterShown, QStringLiteral("Nintendo Rom (*.nes)"));
    QCOMPARE(seen.fileName, QStringLiteral("foo.nes"));
    QCOMPARE(seen.selected, QStringList{last});
    // This sort is case-sensitive, which puts the capitals first; the order the dialog displayed
    // is not what is tested.
    seen.listed.sort();
    QCOMPARE(seen.listed, (QStringList{"FOO.NES", "bar.Nes", "foo.nes"}));

    // Accepting returns the full path of the chosen file.
    const QString chosen = dir.filePath(QStringLiteral("bar.Nes"));
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(chosen);
        // QFileDialog makes accept() protected, but it is public in QDialog. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(real.ChooseOpenFile(m_w, description, patterns, last).value_or(QString()), chosen);
}

void tst_MainWindow::realMessages()
{
    QtUserPrompts real;
    struct Seen {
        QString title;
        QString text;
        // Starts as an icon the boxes must not have, so a box that was never inspected cannot pass
        // as one without an icon.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    // Shared by both boxes. It only reads, so each callback still has to close its box afterwards.
    const auto look = [](Seen& seen, QMessageBox* box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << box->standardButton(b);
        if (box->defaultButton())
            seen.defaultButton = box->standardButton(box->defaultButton());
    };

    // The range message: one OK, no icon, the application title as caption.
    Seen message;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        look(message, box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Blocks until the callback has pressed Return. The empty caption falls back to the
    // application name that initTestCase set.
    real.ShowMessage(m_w, QString(), kRangeMessage);
    QCOMPARE(message.title, QStringLiteral("ZUNK"));
    QCOMPARE(message.text, kRangeMessage);
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});

    // The save question: Yes and No, Yes the default, no icon, its own title. Neither Escape
    // nor a request to close its window answers it, and it offers no close button.
    for (const bool pressEnter : {true, false}) {
        Seen question;
        // Both flags start with the failing value, so the test cannot pass if the callback never
        // runs.
        bool stayed = false;
        bool closeOffered = true;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            look(question, box);
            closeOffered = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            // Beside close() on the widget, a close event is sent to the native window, which
            // takes another path to the dialog.
            QCloseEvent fromOutside;
            QApplication::sendEvent(box->windowHandle(), &fromOutside); // as the window system sends it
            // Lets a delayed reaction to the three attempts take effect before the box is checked
            // for still being open.
            QApplication::processEvents();
            stayed = box->isVisible();
            if (pressEnter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::No)->click();
        });
        // Return is sent to the box and not to a button, so true in the first pass also proves
        // that Yes is the default; the second pass clicks No.
        QCOMPARE(real.AskYesNo(m_w, kSaveTitle, kSaveQuestion), pressEnter);
        QCOMPARE(question.title, kSaveTitle);
        QCOMPARE(question.text, kSaveQuestion);
        QCOMPARE(question.icon, QMessageBox::NoIcon);
        // Box styles place Yes and No in different orders. Sorting by enum value puts Yes first,
        // since its value is the lower one.
        std::sort(question.buttons.begin(), question.buttons.end());
        QCOMPARE(question.buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        QVERIFY(stayed);
        QVERIFY(!closeOffered);
    }
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

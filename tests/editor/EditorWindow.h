#pragma once

#include <cstdint>
#include <random>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "RomFixture.h"
#include "ScriptedPrompts.h"
#include "editor/LevelView.h"
#include "editor/PictureBox.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

namespace zunk::test {

// A shown main window over a synthetic ROM, with a clock that counts its readings.
class EditorWindow {
public:
    RomFixture fixture;
    ScriptedPrompts prompts;
    frm_LevEdit w{prompts};
    QString romPath;
    // Readings of the window's clock so far; the clock itself returns `now`.
    int clockReads = 0;
    double now = 1000.0;

    EditorWindow()
    {
        LevelTiles.fill(0);
        w.SetEndProcess([] {});
        w.SetClock([this] {
            ++clockReads;
            return now;
        });
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("main window not exposed");
    }
    ~EditorWindow() { CloseRomFile(); }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Writes a seeded-random ROM and opens it through File / Open ROM.
    bool OpenRom(std::uint32_t seed = 7)
    {
        romPath = fixture.WriteRom(QStringLiteral("level.nes"), kTypicalRomSize, seed);
        prompts.files.push_back(romPath);
        w.mnu_File_Open_Click();
        return IsRomFileOpen();
    }

    // Types a level number and presses Load.
    void Load(int level)
    {
        w.txt_curLevel->setText(QString::number(level));
        w.cmd_load_Click();
    }

    // Opens a ROM and loads a level of it: the view is enabled and drawn.
    bool OpenAndLoad(int level = 37, std::uint32_t seed = 7)
    {
        if (!OpenRom(seed))
            return false;
        Load(level);
        return w.CurLevel == level;
    }

    // The 16 x 16 pixels of cell i of the view's back buffer.
    QImage Cell(int i) const { return w.pic_level->Surface().copy(CellRect(i)); }
    // The image entry k of the palette offers for cell copies.
    QImage Tile(int k) const { return w.pic_tileset[static_cast<std::size_t>(k)]->Surface().copy(0, 0, 16, 16); }

    static QRect CellRect(int i) { return QRect(16 * (i % kColumns), 16 * (i / kColumns), 16, 16); }

    // Fills the grid with seeded-random codes 0..15.
    static void RandomGrid(std::uint32_t seed)
    {
        std::mt19937 rng(seed);
        for (auto& code : LevelTiles)
            code = static_cast<std::int16_t>(rng() % 16);
    }

    // What the screen shows of a widget's rectangle: read back from the window's backing store, so
    // it holds only what has really been painted, not a fresh rendering.
    static QImage Screen(const QWidget* widget, const QRect& rect)
    {
        const QWidget* top = widget->window();
        const QPoint origin = widget->mapTo(top, rect.topLeft());
        const QPixmap shot = top->screen()->grabWindow(top->winId(), origin.x(), origin.y(), rect.width(), rect.height());
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // What the screen shows of a picture box's drawing area.
    static QImage ScreenOfDrawingArea(const PictureBox* box)
    {
        return Screen(box, QRect(QPoint(PictureBox::kBorder, PictureBox::kBorder), box->Surface().size()));
    }

    // Sends a pointer event to the level view at a drawing-area position.
    void SendToView(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = pos + QPointF(PictureBox::kBorder, PictureBox::kBorder);
        QMouseEvent event(type, local, w.pic_level->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(w.pic_level, &event);
    }
    // A pointer move over the level view with the given buttons held.
    void MoveOverView(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendToView(QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
    }
};

} // namespace zunk::test

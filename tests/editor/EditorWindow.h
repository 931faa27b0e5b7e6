#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include "RomFixture.h"
#include "ScriptedPrompts.h"
#include "editor/LevelView.h"
#include "editor/PictureBox.h"
#include "editor/UserPrompts.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/RomFileHandle.h"
#include "level/mdl_Const.h"

namespace zunk::test {

// What happens to the ROM file, in order, next to the dialogs.
using EventLog = QStringList;

// The platform's file, with every write, flush and close noted in the log.
class LoggedHandle final : public RomFileHandle {
public:
    LoggedHandle(std::unique_ptr<RomFileHandle> inner, EventLog& log) : m_inner(std::move(inner)), m_log(log) {}
    ~LoggedHandle() override { m_log << QStringLiteral("close file"); }

    Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got) override
    {
        return m_inner->ReadAt(offset, out, got);
    }
    Status Reserve(std::uint64_t offset, std::size_t size) override { return m_inner->Reserve(offset, size); }
    Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t& written) override
    {
        m_log << QStringLiteral("write");
        return m_inner->WriteAt(offset, data, written);
    }
    Status Flush() override
    {
        m_log << QStringLiteral("flush");
        return m_inner->Flush();
    }
    Status State(RomFileState& state) override { return m_inner->State(state); }
    FileIdentity Identity() const override { return m_inner->Identity(); }
    bool Writable() const override { return m_inner->Writable(); }
    const std::string& ReadOnlyReason() const override { return m_inner->ReadOnlyReason(); }

private:
    std::unique_ptr<RomFileHandle> m_inner;
    EventLog& m_log;
};

// The scripted dialogs, noted in the same log as the file.
class LoggedPrompts final : public UserPrompts {
public:
    LoggedPrompts(ScriptedPrompts& script, EventLog& log) : m_script(script), m_log(log) {}

    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& description, const QString& patterns,
                                          const QString& lastName) override
    {
        m_log << QStringLiteral("open dialog");
        return m_script.ChooseOpenFile(parent, description, patterns, lastName);
    }
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override
    {
        m_log << QStringLiteral("message");
        m_script.ShowMessage(parent, caption, text);
    }
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override
    {
        m_log << QStringLiteral("question");
        return m_script.AskYesNo(parent, caption, text);
    }

private:
    ScriptedPrompts& m_script;
    EventLog& m_log;
};

// The one main-window fixture: a shown window over synthetic ROMs, with scripted dialogs, a
// clock that counts its readings, and ending the process counted instead of done. It drives
// the window as a user does: menu commands through their actions, buttons and the palette by
// mouse clicks, painting by pointer events on the view, so that a disabled control takes
// nothing. Opening, writing, flushing and closing the ROM file and every dialog are noted in
// one log, in order.
class EditorWindow {
public:
    RomFixture fixture;
    ScriptedPrompts prompts;
    EventLog log;
    LoggedPrompts loggedPrompts{prompts, log};
    frm_LevEdit w{loggedPrompts};
    QString romPath;
    // Readings of the window's clock so far; the clock itself returns `now`.
    int clockReads = 0;
    double now = 1000.0;
    // How often the window ended the process.
    int ends = 0;

    EditorWindow()
    {
        LevelTiles.fill(0);
        SetRomFileOpener([this](const std::filesystem::path& path, std::string& reason,
                                RomFileAccess access) -> std::unique_ptr<RomFileHandle> {
            auto inner = OpenPlatformRomFile(path, reason, access);
            if (!inner)
                return nullptr;
            log << QStringLiteral("open file");
            return std::make_unique<LoggedHandle>(std::move(inner), log);
        });
        w.SetEndProcess([this] {
            ++ends;
            log << QStringLiteral("end");
        });
        w.SetClock([this] {
            ++clockReads;
            return now;
        });
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("main window not exposed");
    }
    ~EditorWindow()
    {
        CloseRomFile();
        SetRomFileOpener({});
    }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // File / Open ROM, with the dialog answering path.
    bool OpenRom(const QString& path)
    {
        prompts.files.push_back(path);
        w.mnu_File_Open->trigger();
        return ProcessRomFile().IsOpen();
    }
    // Writes a seeded-random ROM and opens it through File / Open ROM.
    bool OpenRom(std::uint32_t seed = 7)
    {
        romPath = fixture.WriteRom(QStringLiteral("level.nes"), kTypicalRomSize, seed);
        return OpenRom(romPath);
    }

    // Puts a level text into the text box, as a paste does, and clicks Load.
    void Load(const QString& text)
    {
        w.txt_curLevel->setText(text);
        QTest::mouseClick(w.cmd_load, Qt::LeftButton);
    }
    void Load(int level) { Load(QString::number(level)); }

    // Opens a ROM and loads a level of it: the view is enabled and drawn.
    bool OpenAndLoad(int level = 37, std::uint32_t seed = 7)
    {
        if (!OpenRom(seed))
            return false;
        Load(level);
        return w.CurLevel == level;
    }

    // Clicks palette entry code.
    void SelectTile(int code) { QTest::mouseClick(w.pic_tileset[static_cast<std::size_t>(code)], Qt::LeftButton); }
    // Selects code on the palette and drags onto the cell with the left button.
    void Paint(int column, int row, int code)
    {
        SelectTile(code);
        MoveOverView(QPointF(column * 16 + 4, row * 16 + 4), Qt::LeftButton);
    }
    // A left click on the level view where the pointer is: press and release with no move between.
    void ClickView()
    {
        const QPointF at(static_cast<double>(w.m_sngMouseX), static_cast<double>(w.m_sngMouseY));
        SendToView(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendToView(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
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
        const QPixmap shot =
            top->screen()->grabWindow(top->winId(), origin.x(), origin.y(), rect.width(), rect.height());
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

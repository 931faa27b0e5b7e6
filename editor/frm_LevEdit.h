#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QMainWindow>
#include <QMargins>
#include <QPointer>

#include "editor/ControlStates.h"
#include "editor/ImageList.h"
#include "level/Status.h"
#include "resources/TileLooks.h"

class FastLabel;
class LevelView;
class PictureBox;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class UserPrompts;

// The main window: layout, menus, the open ROM file's life as the user sees it, the palette,
// the level view and painting. Controls and fields are public, as the handlers and tests share them.
class frm_LevEdit : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kOuterSize = 500;

    // Creates the window and runs the start-up sequence; show() it afterwards.
    explicit frm_LevEdit(UserPrompts& prompts, QWidget* parent = nullptr);
    ~frm_LevEdit() override;

    // Level in the grid: 0 until the first valid Load, then 1..112.
    std::int16_t CurLevel = 0;
    // Selected tile code, 0..15.
    std::int16_t m_iBitmapChoisie = 0;
    // Last pointer position over the view, and the cell origin of the last painted cell.
    float m_sngMouseX = 0.0f;
    float m_sngMouseY = 0.0f;
    float m_sngCellX = 0.0f;
    float m_sngCellY = 0.0f;

    LevelView* pic_level = nullptr;
    std::array<PictureBox*, zunk::kTileCodeCount> pic_tileset{};
    FastLabel* lbl_pos = nullptr;
    QLabel* Label1 = nullptr;
    PictureBox* pic_selected = nullptr;
    QCheckBox* chk_showsymbols = nullptr;
    QLineEdit* txt_curLevel = nullptr;
    QPushButton* cmd_load = nullptr;
    QPushButton* cmd_save = nullptr;
    FastLabel* lblTime = nullptr;
    QStatusBar* stsBar = nullptr;
    QMenu* mnu_File = nullptr;
    QAction* mnu_File_Open = nullptr;
    QAction* mnu_File_Close = nullptr;
    QAction* mnu_File_Save = nullptr;
    QAction* mnu_File_Exit = nullptr;
    QAction* mnu_About = nullptr;
    const ImageList lstTileset;
    const ImageList lstSymbols;

    // Draws all 672 cells into the level view, writing the elapsed time to lblTime, then shows it.
    void Affiche();
    // Puts the plain look on the 16 palette entries.
    void LoadTileSet();
    // Puts the symbol look on the 16 palette entries.
    void LoadTileSetSymbol();
    // Offers to save, closes the ROM file and returns the controls to the state with no ROM.
    void ClosingRom();

    // File / Open ROM: choose a file and open it; a cancel or a failed open changes nothing.
    void mnu_File_Open_Click();
    // File / Close ROM.
    void mnu_File_Close_Click();
    // File / Save ROM.
    void mnu_File_Save_Click();
    // File / Exit: ClosingRom, then the process ends.
    void mnu_File_Exit_Click();
    // About: shows the one About dialog.
    void mnu_About_Click();
    // Load: validates the level number, loads the level and draws it.
    void cmd_load_Click();
    // Save: writes the level into the ROM file.
    void cmd_save_Click();
    // Show Symbols: switches the look and redraws the level.
    void chk_showsymbols_Click();
    // A palette entry was clicked: selects its code.
    void pic_tileset_Click(int index);
    // Pointer move over the level view; a move with the left button alone paints.
    void pic_level_MouseMove(int button, int shift, float x, float y);
    // Click on the level view: paints the cell of the last pointer position.
    void pic_level_Click();

    // Seconds from a monotonic clock; tests substitute their own.
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }
    // What ending the process means; tests substitute their own.
    void SetEndProcess(std::function<void()> endProcess) { m_endProcess = std::move(endProcess); }
    // The About dialog while it is open.
    QWidget* AboutDialog() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateMenus();
    void CreateControls();
    void CreatePalette();
    void SetTabOrder();
    // Sets the enabled state of the controls as the control-state table says for that moment.
    void ApplyControlState(zunk::StateChange change);
    void SaveWithReport();
    // After a load: a level that lies wholly or partly past the end of the file is told of.
    void ReportShortFile();
    void ReportFailure(const QString& what, const zunk::Status& status);
    void PaintCellAtStoredPosition();
    void FitToFrame();

    UserPrompts& m_prompts;
    bool m_bRomOpen = false;
    bool m_bEnding = false; // the program is ending: Exit or the close has run
    QString m_sDlgFileName;
    QPointer<QWidget> m_about;
    QMargins m_fittedMargins{-1, -1, -1, -1};
    std::function<double()> m_clock;
    std::function<void()> m_endProcess;
};

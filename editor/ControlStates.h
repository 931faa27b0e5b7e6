#pragma once

#include <span>

namespace zunk {

// The controls whose enabled state follows the window's state (no ROM, ROM open, level
// loaded). File / Exit, About, the palette and the selection preview are always enabled.
enum class Control { FileOpen, FileClose, FileSave, LevelView, Load, Save, LevelText, ShowSymbols };

// The moments at which the window changes the enabled state of its controls. Load enables in
// two steps: the view and Save before the level is read, Show Symbols once it is drawn.
enum class StateChange { StartUp, RomOpened, LevelLoading, LevelShown, RomClosed };

struct ControlSetting {
    Control control;
    bool enabled;
};

// What each moment sets, in the order it sets it; a control that is not listed keeps its state.
std::span<const ControlSetting> ControlSettings(StateChange change);

} // namespace zunk

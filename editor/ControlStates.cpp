#include "editor/ControlStates.h"

namespace zunk {

namespace {

using enum Control;

// The control-state table, one row per moment. Together the rows give the three states:
// no ROM after start-up and after closing, ROM open after Open ROM, level loaded after Load.
constexpr ControlSetting kStartUp[] = {
    {FileClose, false}, {FileSave, false},  {LevelView, false},   {Load, false},
    {Save, false},      {LevelText, false}, {ShowSymbols, false},
};
constexpr ControlSetting kRomOpened[] = {
    {FileClose, true}, {FileSave, true}, {FileOpen, false}, {Load, true}, {LevelText, true},
};
constexpr ControlSetting kLevelLoading[] = {{LevelView, true}, {Save, true}};
constexpr ControlSetting kLevelShown[] = {{ShowSymbols, true}};
constexpr ControlSetting kRomClosed[] = {
    {FileClose, false}, {FileSave, false},  {FileOpen, true},     {Load, false},
    {Save, false},      {LevelText, false}, {ShowSymbols, false}, {LevelView, false},
};

} // namespace

std::span<const ControlSetting> ControlSettings(StateChange change)
{
    switch (change) {
    case StateChange::StartUp:
        return kStartUp;
    case StateChange::RomOpened:
        return kRomOpened;
    case StateChange::LevelLoading:
        return kLevelLoading;
    case StateChange::LevelShown:
        return kLevelShown;
    case StateChange::RomClosed:
        return kRomClosed;
    }
    return {};
}

} // namespace zunk

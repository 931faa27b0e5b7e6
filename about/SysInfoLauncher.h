#pragma once

#include "about/MessageShower.h"
#include "platform/ProcessLauncher.h"
#include "platform/RegistryApi.h"

namespace zunk {

// What the user is told when the System Information tool cannot be started.
inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";
// File name of the tool's program, appended to the folder the second registry route names.
inline constexpr char kSysInfoProgramFile[] = "\\MSINFO32.EXE";

// Starts the System Information tool named in the registry (the command of the first route,
// or else the program file in the folder of the second), or shows kSysInfoUnavailable when
// neither leads to a started program.
void StartSysInfo(reg::RegistryApi& registry, ProcessLauncher& launcher, MessageShower& shower);

} // namespace zunk

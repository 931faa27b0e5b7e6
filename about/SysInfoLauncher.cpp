#include "about/SysInfoLauncher.h"

#include <exception>
#include <string>

#include "about/GetKeyValue.h"
#include "platform/SysInfoRegistry.h"

namespace zunk {

namespace {

// True once a program is started; false, or an exception, when the tool is unavailable.
bool Launch(reg::RegistryApi& registry, ProcessLauncher& launcher)
{
    std::string p;
    // The second route is tried only when the first value cannot be read; a first value that
    // is read but starts nothing ends in the message.
    if (!GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, reg::kSysInfoKey, reg::kSysInfoValue, p)) {
        if (!GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, reg::kSysInfoLocationKey, reg::kSysInfoLocationValue, p))
            return false;
        const std::string c = p + kSysInfoProgramFile;
        if (!launcher.IsOrdinaryFile(c))
            return false;
        p = c;
    }
    return launcher.StartDetached(p);
}

} // namespace

void StartSysInfo(reg::RegistryApi& registry, ProcessLauncher& launcher, MessageShower& shower)
{
    bool started = false;
    try {
        started = Launch(registry, launcher);
    } catch (const std::exception&) {
        // Any error on the way means the tool is unavailable.
        started = false;
    }
    if (!started)
        shower.ShowMessage(kSysInfoUnavailable);
}

} // namespace zunk

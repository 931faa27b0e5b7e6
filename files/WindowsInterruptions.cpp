#include "files/Interruptions.h"

#include <windows.h>

#include "files/InterruptionState.h"

namespace zunk {

namespace {

// The console's events by the numbers of the signals they stand for: Ctrl+C is SIGINT, Ctrl+Break
// the C library's SIGBREAK, and the console closing (or the session ending) a hang-up.
constexpr int kCtrlC = 2;
constexpr int kCtrlBreak = 21;
constexpr int kClosing = 1;

// Set once the command no longer needs the process: the console's closing waits for it.
HANDLE g_done = nullptr;

int SignalOf(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        return kCtrlC;
    case CTRL_BREAK_EVENT:
        return kCtrlBreak;
    default:
        return kClosing;
    }
}

// Runs on a thread of its own. Outside a hold the event does what it always does (FALSE: the next
// handler, at last the system's, ends the process).
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (!interruption::NoteIfHeld(SignalOf(event)))
        return FALSE;
    // When the console closes the system ends the process as soon as this returns (or after about
    // five seconds): the putting back must be over first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(g_done, 4500);
    return TRUE;
}

} // namespace

void InstallInterruptionHandlers()
{
    static const bool installed = [] {
        g_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
        return true;
    }();
    (void)installed;
}

void interruption::EndNoted(int signal)
{
    if (g_done != nullptr)
        ::SetEvent(g_done);
    ::ExitProcess(static_cast<UINT>(InterruptedExitCode(signal)));
}

QString InterruptionName(int signal)
{
    switch (signal) {
    case kCtrlC:
        return QStringLiteral("Ctrl+C");
    case kCtrlBreak:
        return QStringLiteral("Ctrl+Break");
    default:
        return QStringLiteral("the console closing");
    }
}

void EndByInterruption(int signal)
{
    (void)signal;
    // main returns InterruptedExitCode; a closing console's handler may let the system go on.
    if (g_done != nullptr)
        ::SetEvent(g_done);
}

} // namespace zunk

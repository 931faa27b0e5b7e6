#include "files/Interruptions.h"

#include <array>
#include <csignal>

#include "files/InterruptionState.h"
#include "files/TemporaryNames.h"

namespace zunk {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

// With the default action back, the signal raised again ends the process: from the handler once
// it returns (the signal is blocked inside it), elsewhere at once.
void EndNow(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

extern "C" void OnInterruption(int signal)
{
    if (interruption::NoteIfHeld(signal))
        return;
    TemporaryNames::RemoveAll();
    EndNow(signal);
}

} // namespace

void InstallInterruptionHandlers()
{
    static const bool installed = [] {
        for (int signal : kSignals) {
            struct sigaction current {};
            // A signal the caller chose to ignore (nohup) stays ignored.
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = OnInterruption;
            // A write or flush the signal lands in goes on, rather than failing with EINTR.
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            for (int other : kSignals)
                sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

void interruption::EndNoted(int signal)
{
    TemporaryNames::RemoveAll();
    EndNow(signal);
}

QString InterruptionName(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

void EndByInterruption(int signal)
{
    TemporaryNames::RemoveAll();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    EndNow(signal);
}

} // namespace zunk

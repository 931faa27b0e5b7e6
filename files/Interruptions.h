#pragma once

#include <exception>

#include <QString>

#include "files/FileFailure.h"

namespace zunk {

// SIGINT, SIGTERM and SIGHUP; on Windows Ctrl+C, Ctrl+Break and the console closing. Outside a
// hold they end the process as they would have, the temporary names (TemporaryNames) removed
// first. While a command holds them, a writer that cannot stop at any moment notes the signal
// instead, looks at it between two of its steps, puts back what it wrote and then ends as the
// signal would have; further signals meanwhile are noted too and do not stop the putting back.
//
// Noted by a handler rather than blocked (sigprocmask): the disposition is the process's, so a
// signal taken by one of the helper threads that flush files is noted all the same, and the
// handler that removes temporary names is the same one, outside a hold.
class InterruptionHold {
public:
    InterruptionHold();
    // A signal noted but never taken ends the process here, as it would have when it came: it
    // arrived after the last step that could still be undone.
    ~InterruptionHold();
    InterruptionHold(const InterruptionHold&) = delete;
    InterruptionHold& operator=(const InterruptionHold&) = delete;

    // The first signal noted since the hold began, 0 while none was.
    static int Noted();
    // The noted signal, which the caller now answers for (it puts back, then throws Interrupted);
    // from now on until the process ends every signal is only noted.
    static int Take();
};

// The handlers are in place (TemporaryNames asks before its first name, a hold when it begins).
void InstallInterruptionHandlers();

// "SIGINT"; "Ctrl+C" on Windows.
QString InterruptionName(int signal);

// The exit status of a process that an interruption ended: 128 + the signal's number, as a shell
// shows it.
inline int InterruptedExitCode(int signal)
{
    return 128 + signal;
}

// Ends the process as the taken signal would have ended it, once its message is out; returns only
// where that cannot be done (then main returns InterruptedExitCode).
void EndByInterruption(int signal);

// Thrown by a writer that took a signal and put back what it wrote: main prints the message,
// then the process ends by the signal.
class Interrupted : public std::exception {
public:
    Interrupted(int signal, FileFailure error) : m_signal(signal), m_error(std::move(error)) {}

    int Signal() const { return m_signal; }
    const FileFailure& Error() const { return m_error; }
    const char* what() const noexcept override { return "zunk-cli interrupted"; }

private:
    int m_signal;
    FileFailure m_error;
};

} // namespace zunk

/*
 * Counts the holds and settles a noted signal when the last one ends.
 */
#include "files/Interruptions.h"

#include "files/InterruptionState.h"

namespace zunk {

InterruptionHold::InterruptionHold()
{
    InstallInterruptionHandlers();
    ++interruption::holds;
}

InterruptionHold::~InterruptionHold()
{
    // An inner hold leaves the signal noted for the outer one; exchange clears it before it is
    // acted on.
    if (--interruption::holds == 0 && !interruption::taken.load())
        if (const int signal = interruption::noted.exchange(0))
            interruption::EndNoted(signal);
}

int InterruptionHold::Noted()
{
    return interruption::noted.load();
}

int InterruptionHold::Take()
{
    const int signal = interruption::noted.load();
    if (signal != 0)
        interruption::taken.store(true);
    return signal;
}

} // namespace zunk

#pragma once

#include <utility>

#include "formats/FormatError.h"
#include "level/Status.h"

namespace zunk::cli {

// Thrown by a command that cannot go on: main prints it as "zunk-cli: place: message" and exits
// with ExitCode::Trouble, as it does for a FormatError a format throws, which needs no wrapping.
// Commands check every input before they write anything, so a failure thrown before the writing
// starts leaves every file as it was.
class CommandFailure : public FormatError {
public:
    explicit CommandFailure(FormatError error) : FormatError(std::move(error)) {}
    CommandFailure(const QString& place, const QString& message) : FormatError(place, message) {}

    // The level store's failure, said by a command: its reason is a sentence, as the editor shows
    // it, after `lead` when given ("level 5 was not written: ").
    static CommandFailure FromStore(const QString& place, const Status& status, const QString& lead = {})
    {
        return CommandFailure(place, lead + QString::fromStdString(status.reason()));
    }

    // The message as the first clause of a longer one: a store's sentence without its full stop,
    // as no message of the tools has one before more follows.
    QString Clause() const { return Message().endsWith(QLatin1Char('.')) ? Message().chopped(1) : Message(); }

    const FormatError& Error() const { return *this; }
};

} // namespace zunk::cli

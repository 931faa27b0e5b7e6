#pragma once

#include <string>

namespace zunk {

// Shows a modal message with a single OK button and returns once it is closed.
class MessageShower {
public:
    virtual ~MessageShower() = default;

    // Shows text (UTF-8) and waits until the user closes the message.
    virtual void ShowMessage(const std::string& text) = 0;
};

} // namespace zunk

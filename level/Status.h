#pragma once

#include <string>
#include <utility>

namespace zunk {

// Outcome of a store operation: success, or failure with a reason a user can read. A Status left
// unread is a failure nobody reports, so the compiler warns about one.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    // The reason completes a sentence such as "Level 5 could not be saved into the ROM file."
    static Status Failure(std::string reason) { return Status(std::move(reason), false); }
    // Nothing was done, and the reason is a whole message of its own that says so.
    static Status Refusal(std::string message) { return Status(std::move(message), true); }

    bool ok() const { return !m_failed; }
    bool refused() const { return m_refused; }
    const std::string& reason() const { return m_reason; }

private:
    Status() = default;
    Status(std::string reason, bool refused) : m_failed(true), m_refused(refused), m_reason(std::move(reason)) {}

    bool m_failed = false;
    bool m_refused = false;
    std::string m_reason;
};

} // namespace zunk

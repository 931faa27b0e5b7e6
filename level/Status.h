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
    static Status Failure(std::string reason) { return Status(std::move(reason)); }

    bool ok() const { return !m_failed; }
    const std::string& reason() const { return m_reason; }

private:
    Status() = default;
    explicit Status(std::string reason) : m_failed(true), m_reason(std::move(reason)) {}

    bool m_failed = false;
    std::string m_reason;
};

} // namespace zunk

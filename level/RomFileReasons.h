#pragma once

namespace zunk {

// Reasons both halves of the ROM file handle give, in the same words on every system.
inline constexpr const char* kNoFileNameReason = "No file name was given.";
inline constexpr const char* kOpenedReadOnlyReason = "It was opened for reading only.";
inline constexpr const char* kNotRegularReason = "It is not a regular file.";
inline constexpr const char* kWroteNothingReason = "The system wrote nothing.";

} // namespace zunk

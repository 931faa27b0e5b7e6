#pragma once

#include <string>
#include <vector>

namespace zunk {

#if !defined(_WIN32)

// Starts program (a path, or a bare name looked up on PATH) with its arguments, without a
// shell and without waiting for it, in a session of its own and as nobody's child of ours, so
// nothing is left to reap. It starts clean of the caller's signal state: an empty signal mask
// and every signal at its default disposition (the editor ignores SIGXFSZ, and the toolkit
// blocks signals around its own starts). False when it cannot be started; once it runs, what
// it does is its own affair.
bool StartCleanDetached(const std::string& program, const std::vector<std::string>& arguments);

#endif

} // namespace zunk

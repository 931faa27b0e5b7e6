#pragma once

namespace zunk::cli {

// As diff(1): 0 when all went well (or the inputs are equal), 1 when diff found differences,
// 2 on trouble of any kind (bad input, bad usage, a file that cannot be read or written).
enum class ExitCode : int {
    Ok = 0,
    Differences = 1,
    Trouble = 2,
};

} // namespace zunk::cli

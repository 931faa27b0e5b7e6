#pragma once

namespace zunk::cli {

// Makes sure standard input, output and error are open before the program opens anything else:
// one that was closed is opened on the null device (input for reading, the others for writing).
// Otherwise the first file opened would take a closed stream's number, and a report meant for
// standard output would land in the ROM. False, after a message where standard error allows one,
// when a closed stream cannot be opened so: the program must then stop without opening a file.
bool OpenClosedStandardStreams();

} // namespace zunk::cli

#pragma once

namespace zunk {

// Makes sure standard input, output and error are open before the program opens anything else:
// one that was closed is opened on the null device (input for reading, the others for writing).
// Otherwise the first file opened would take a closed stream's number, and a report meant for
// standard output would land in the ROM. False, after a message where standard error allows one,
// when a closed stream cannot be opened so: the program must then stop without opening a file.
bool OpenClosedStandardStreams();

// While it lives, what the program writes is bytes as on Linux: on Windows no CR is added before LF
// (PNG and level bytes reach a pipe or file intact) and a console shows the UTF-8 text as UTF-8,
// its own code page back at the end. A write past the file-size limit (ulimit -f) fails with "File
// too large", which the command reports and cleans up after, instead of the signal ending the
// process mid-write.
class StandardStreamsAsBytes {
public:
    StandardStreamsAsBytes();
    ~StandardStreamsAsBytes();
    StandardStreamsAsBytes(const StandardStreamsAsBytes&) = delete;
    StandardStreamsAsBytes& operator=(const StandardStreamsAsBytes&) = delete;

private:
    unsigned m_outputCodePage = 0; // the console's, to give back; 0 where there is none
};

} // namespace zunk

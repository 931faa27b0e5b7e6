#include "files/TemporaryNames.h"

// Windows writes through QSaveFile and names no temporary file of its own.

namespace zunk {

int TemporaryNames::Register(int, const char*)
{
    return -1;
}

void TemporaryNames::Release(int)
{}

void TemporaryNames::RemoveAll()
{}

} // namespace zunk

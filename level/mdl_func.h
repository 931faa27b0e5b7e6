#pragma once

#include <cstdint>

#include "level/Status.h"

// Tells the store where the main window keeps CurLevel; LoadLevel and SaveLevel read it when they run.
void BindCurLevel(const std::int16_t* curLevel);

// Reads level CurLevel from the ROM file into LevelTiles and LevelBytes. Does nothing while
// CurLevel is outside 1..112. On failure the grid is left as it was, and saving is held
// back until a load succeeds.
zunk::Status LoadLevel();

// Packs LevelTiles and writes the 336 bytes of level CurLevel into the ROM file open now, flushed
// to the disk, whichever file the grid was loaded from. Writes nothing while CurLevel is outside
// 1..112. After a failed load it writes nothing and fails. A failed write leaves the file as it
// was, or says where it did not.
zunk::Status SaveLevel();
